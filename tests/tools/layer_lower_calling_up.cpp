// A lower layer that calls back up: the fault the check exists for.
int Upper();
int LowerCallingUp() { return Upper() - 1; }
