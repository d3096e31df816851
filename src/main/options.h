// The command line: GNU-style --help and --version, answered without a terminal. Without
// arguments the exercise runs.
#pragma once

#include <string_view>

namespace exercise {

struct CommandLine {
  enum class Action { kRun, kHelp, kVersion, kUnknownOption };
  Action action = Action::kRun;
  std::string_view unknown;  // the first argument not understood
};

// Reads the arguments after the program's name: the first unknown one decides; otherwise
// --help (-h) before --version (-V).
CommandLine ReadCommandLine(int argc, const char* const* argv);

inline constexpr std::string_view kVersionLine = "array-exercise " ARRAY_EXERCISE_VERSION "\n";
inline constexpr std::string_view kUsageLine = "Usage: array-exercise [--help | --version]\n";
inline constexpr std::string_view kHelpText =
    "Usage: array-exercise [--help | --version]\n"
    "\n"
    "An exercise on integer arrays, on the terminal (or the Windows console). It asks for\n"
    "the length of an array A, fills A with random integers from -5 to 5 and shows it,\n"
    "shows B, the elements of A from -1 to 2 in their order, and waits for one key.\n"
    "\n"
    "While the length is typed:\n"
    "  Backspace, Ctrl+H, Ctrl+S  erase the last character\n"
    "  Esc, Ctrl+A                erase the whole line\n"
    "  Ctrl+D, Ctrl+F             restore the next, or every, character typed before\n"
    "  Enter                      end the line\n"
    "  Ctrl+\\                     break: ^C and exit code 255 (Ctrl+Break on Windows)\n"
    "At the end any key ends the program.\n"
    "\n"
    "Exit status: 0 a normal run; 1 no terminal; 2 a bad option; 106 the length is not a\n"
    "number; 129 hang-up; 143 SIGTERM; 255 the break.\n"
    "\n"
    "  -h, --help     show this help and exit\n"
    "  -V, --version  show the version and exit\n"
    "\n"
    "See array-exercise(1).\n";

// Answers the command line when it asks for something else than a run: the text on standard
// output (help, version) or standard error (an unknown option). Returns the exit code.
int AnswerCommandLine(const CommandLine& command_line);

}  // namespace exercise
