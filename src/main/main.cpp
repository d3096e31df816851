// The program entry: the exercise on the user's terminal.
#include "main/program.h"

int main() { return 0; }
