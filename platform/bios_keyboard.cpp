/*
 * Queues keys in a ring between the backend and the program; readers that find it empty let the
 * backend collect input.
 */
#include "bios_keyboard.h"
#include "backend.h"

namespace {
// One slot stays unused, so that head == tail can only mean empty: 256 slots hold 255 keys.
constexpr unsigned BufferSize = 256;
uint16_t keys[BufferSize];
unsigned head = 0, tail = 0;  // read at head, write at tail
}  // namespace

void KeyboardPush(uint16_t key) {
    unsigned next = (tail + 1) % BufferSize;
    // When full, the new key is dropped and the older ones stay.
    if (next == head) return;
    keys[tail] = key;
    tail = next;
}

bool KeyboardFull() { return (tail + 1) % BufferSize == head; }

bool KeyboardHasKey() {
    if (head == tail) BackendWait(0);
    return head != tail;
}

uint16_t KeyboardReadKey() {
    while (head == tail) BackendWait(-1);
    uint16_t k = keys[head];
    head = (head + 1) % BufferSize;
    return k;
}

void KeyboardClear() { head = tail = 0; }
