// The dialogs' start-up: the memory check, break handling off, the window
// stack reset.
#pragma once

void DialogsStart();
