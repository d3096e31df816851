// The command line: GNU-style --help and --version, answered without a terminal, and the
// options of a run (--seed N). Without arguments the exercise runs as it always has. The
// program takes no operands; `--` ends the options.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "console/run_options.h"

namespace exercise {

struct CommandLine {
  enum class Action {
    kRun,
    kHelp,
    kVersion,
    kUnknownOption,
    kExtraOperand,
    kSeedMissing,
    kBadSeed
  };
  Action action = Action::kRun;
  std::string_view unknown;  // the first argument not understood, or the seed not taken
  console::RunOptions run;   // the options of the run
};

// Reads the arguments after the program's name: the first one not understood (an unknown
// option, any operand: a word without a leading '-', '-' itself, anything after `--`; a
// --seed without its number or with one that is not a seed) decides; otherwise --help (-h)
// before --version (-V), else a run with the options given (the last --seed counts).
CommandLine ReadCommandLine(int argc, const char* const* argv);

// A seed as the command line gives it: decimal digits only, 0 to 4294967295 (the generator's
// state is a 32-bit word); nothing for anything else (empty, a sign, a space, too large).
std::optional<std::uint32_t> ReadSeed(std::string_view text);

// The name and the number, the same in every language. The usage line and the help are
// messages (messages/messages.h).
inline constexpr std::string_view kVersionLine = "array-exercise " ARRAY_EXERCISE_VERSION "\n";

// Answers the command line when it asks for something else than a run: the text on standard
// output (help, version) or standard error (a bad argument). Returns the exit code: 0, 1
// when the answer cannot be written (the reason on standard error), 2 for a bad argument.
int AnswerCommandLine(const CommandLine& command_line);

// What the command line decided, for the platform's entry: the run's options, or the exit
// code of the answer, written by then.
console::RunOptions DecideRun(const CommandLine& command_line);

}  // namespace exercise
