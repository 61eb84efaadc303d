// Calls only downwards: with the Lower that returns 1, Upper gives 2.
int Lower();
int Upper() { return Lower() + 1; }
