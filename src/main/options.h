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

// The name and the number, the same in every language. The usage line and the help are
// messages (messages/messages.h).
inline constexpr std::string_view kVersionLine = "array-exercise " ARRAY_EXERCISE_VERSION "\n";

// Answers the command line when it asks for something else than a run: the text on standard
// output (help, version) or standard error (a bad argument). Returns the exit code: 0, 1
// when the answer cannot be written (the reason on standard error), 2 for a bad argument.
int AnswerCommandLine(const CommandLine& command_line);

}  // namespace exercise
