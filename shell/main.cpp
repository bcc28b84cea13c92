// Written by the shell helper.
int main() { return 0; }
