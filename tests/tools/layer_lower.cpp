// Returns a constant and calls nothing, so this layer depends on no other.
int Lower() { return 1; }
