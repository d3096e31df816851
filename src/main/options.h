// The command line: GNU-style --help and --version, answered without a terminal. Without
// arguments the exercise runs. The program takes no operands; `--` ends the options.
#pragma once

#include <string_view>

namespace exercise {

struct CommandLine {
  enum class Action { kRun, kHelp, kVersion, kUnknownOption, kExtraOperand };
  Action action = Action::kRun;
  std::string_view unknown;  // the first argument not understood
};

// Reads the arguments after the program's name: the first one not understood (an unknown
// option, or any operand: a word without a leading '-', '-' itself, anything after `--`)
// decides; otherwise --help (-h) before --version (-V).
CommandLine ReadCommandLine(int argc, const char* const* argv);

inline constexpr std::string_view kVersionLine = "array-exercise " ARRAY_EXERCISE_VERSION "\n";
inline constexpr std::string_view kUsageLine = "Usage: array-exercise [--help | --version]\n";
// Every line fits a terminal of 80 columns without touching the last one.
inline constexpr std::string_view kHelpText =
    "Usage: array-exercise [--help | --version]\n"
    "\n"
    "An exercise on integer arrays, on the terminal (or the Windows console). It\n"
    "asks for the length of an array A, fills A with random integers from -5 to 5\n"
    "and shows it, shows B, the elements of A from -1 to 2 in their order, and\n"
    "waits for one key.\n"
    "\n"
    "While the length is typed:\n"
    "  Backspace, Ctrl+H, Ctrl+S  erase the last character\n"
    "  Esc, Ctrl+A                erase the whole line\n"
    "  Ctrl+D, Ctrl+F             restore the next, or every, character typed before\n"
    "  Enter                      end the line\n"
    "  Ctrl+\\                     break: ^C and exit code 255 (Windows: Ctrl+Break)\n"
    "At the end any key ends the program.\n"
    "\n"
    "Exit status: 0 a normal run; 1 no terminal, or a write error; 2 a bad option;\n"
    "106 the length is not a number; 129 hang-up; 143 SIGTERM; 255 the break.\n"
    "\n"
    "  -h, --help     show this help and exit\n"
    "  -V, --version  show the version and exit\n"
    "\n"
#if defined(_WIN32)
    "See README.txt, beside array-exercise.exe.\n";
#else
    "See array-exercise(1).\n";
#endif

// Answers the command line when it asks for something else than a run: the text on standard
// output (help, version) or standard error (a bad argument). Returns the exit code: 0, 1
// when the answer cannot be written (the reason on standard error), 2 for a bad argument.
int AnswerCommandLine(const CommandLine& command_line);

}  // namespace exercise
