/*
 * Turns the program's arguments into the options of a run, or into an answer and its exit code.
 * ReadCommandLine only classifies and writes nothing; DecideRun takes its result and, for any
 * action but kRun, has AnswerCommandLine write the text before the options go on. The refused
 * argument is kept as a view into argv, so those strings must outlive the CommandLine.
 */
#include "main/options.h"

#include <algorithm>
#include <array>
#include <limits>
#include <span>

#include "console/utf8.h"
#include "messages/exit_codes.h"
#include "messages/messages.h"
#include "runtime/runtime.h"

namespace exercise {
namespace {

using runtime::Append;

constexpr std::string_view kSeedOption = "--seed";
constexpr std::string_view kSeedEquals = "--seed=";

// As Append, with nothing that a terminal would act on: controls (utf8::IsControl, the
// bidirectional ones among them) and bytes that are no UTF-8 become '?', one for each byte
// (a control of more bytes, one for the character).
std::size_t AppendShowable(std::string_view text, std::span<char> out, std::size_t used) {
  for (std::size_t i = 0; i < text.size() && used < out.size();) {
    const std::string_view rest = text.substr(i);
    const auto [code_point, length] = utf8::Decode(rest);
    // With one byte of room left, a two-byte character takes it as '?', so the output never ends
    // in part of a character.
    if (length > 0 && !utf8::IsControl(code_point) && used + length <= out.size()) {
      used = Append(rest.substr(0, length), out, used);
    } else {
      out[used++] = '?';
    }
    i += std::max<std::size_t>(length, 1);
  }
  return used;
}

// The text on standard output; a failed write is reported the GNU way.
int AnswerOnStandardOutput(std::string_view text) {
  const int error = runtime::WriteStandardOutput(text);
  if (error == 0) return exit_codes::kSuccess;
  runtime::ReportWriteError(error);
  return exit_codes::kFailure;
}

// The help in one piece: the usage line, the help, where to read more.
std::string_view Help() {
  using messages::Id;
  // Static because the returned view points into it; a later call writes over the same bytes.
  static std::array<char, messages::kTextRoom + messages::kEnglishSize> help{};
  std::size_t used = Append(messages::Text(Id::kUsage), help, 0);
  used = Append(messages::Text(Id::kHelp), help, used);
#if defined(_WIN32)
  used = Append(messages::Text(Id::kSeeReadme), help, used);
#else
  used = Append(messages::Text(Id::kSeeManual), help, used);
#endif
  return {help.data(), used};
}

}  // namespace

std::optional<std::uint32_t> ReadSeed(std::string_view text) {
  if (text.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (const char digit : text) {
    if (digit < '0' || digit > '9') return std::nullopt;
    value = value * 10 + static_cast<std::uint64_t>(digit - '0');
    // Checked after each digit, so the 64-bit value never exceeds ten times the 32-bit maximum
    // plus 9 and cannot wrap. 4294967296 is refused at its last digit, while leading zeros are
    // harmless: "007" is 7.
    if (value > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
  }
  return static_cast<std::uint32_t>(value);
}

CommandLine ReadCommandLine(int argc, const char* const* argv) {
  CommandLine result;
  bool help = false;
  bool version = false;
  bool options_ended = false;
  const auto refuse = [&result](CommandLine::Action action, std::string_view argument) {
    result.action = action;
    result.unknown = argument;
    return result;
  };
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    // After "--" every word is an operand, so a second "--" is refused as kExtraOperand.
    const bool option = !options_ended && argument.size() > 1 && argument[0] == '-';
    if (option && argument == "--") {
      options_ended = true;
    } else if (option && (argument == "--help" || argument == "-h")) {
      help = true;
    } else if (option && (argument == "--version" || argument == "-V")) {
      version = true;
    } else if (option && (argument == kSeedOption || argument.starts_with(kSeedEquals))) {
      const bool joined = argument != kSeedOption;  // --seed=N
      if (!joined && i + 1 == argc) return refuse(CommandLine::Action::kSeedMissing, argument);
      // The separate form takes the next argument whatever it looks like: "--seed --help" ends as
      // kBadSeed with "--help". The check above ensures that there is one. "--seed=" leaves an
      // empty text, which ReadSeed refuses.
      const std::string_view seed = joined ? argument.substr(kSeedEquals.size()) : argv[++i];
      result.run.seed = ReadSeed(seed);
      if (!result.run.seed) return refuse(CommandLine::Action::kBadSeed, seed);
    } else {
      return refuse(
          option ? CommandLine::Action::kUnknownOption : CommandLine::Action::kExtraOperand,
          argument);
    }
  }
  // Reached only when no argument was refused, so "--help x" reports the operand instead of
  // showing the help.
  if (help) {
    result.action = CommandLine::Action::kHelp;
  } else if (version) {
    result.action = CommandLine::Action::kVersion;
  }
  return result;
}

int AnswerCommandLine(const CommandLine& command_line) {
  messages::Id what = messages::Id::kUnknownOption;
  switch (command_line.action) {
    case CommandLine::Action::kRun:
      return exit_codes::kSuccess;
    case CommandLine::Action::kHelp:
      return AnswerOnStandardOutput(Help());
    case CommandLine::Action::kVersion:
      return AnswerOnStandardOutput(kVersionLine);
    case CommandLine::Action::kUnknownOption:
      break;
    case CommandLine::Action::kExtraOperand:
      what = messages::Id::kExtraOperand;
      break;
    case CommandLine::Action::kSeedMissing:
      what = messages::Id::kSeedMissing;
      break;
    case CommandLine::Action::kBadSeed:
      what = messages::Id::kBadSeed;
      break;
  }
  // One line and the usage line, in one write; the argument cut to a line's worth. A failed
  // write changes nothing: the exit code tells.
  const messages::Around text = messages::AroundArgument(messages::Text(what));
  std::array<char, 512> message{};
  std::size_t used = Append(messages::kProgram, message, 0);
  used = Append(": ", message, used);
  used = Append(text.before, message, used);
  // The cut counts bytes and may split a character; what remains of it is shown as '?' for each
  // byte.
  used = AppendShowable(command_line.unknown.substr(0, 100), message, used);
  used = Append(text.after, message, used);
  used = Append("\n", message, used);
  used = Append(messages::Text(messages::Id::kUsage), message, used);
  static_cast<void>(runtime::WriteStandardError({message.data(), used}));
  return exit_codes::kBadArgument;
}

console::RunOptions DecideRun(const CommandLine& command_line) {
  console::RunOptions options = command_line.run;
  // Help that succeeds sets `answered` to 0, so it is the presence of a value, not the value
  // itself, that tells an answer from a run.
  if (command_line.action != CommandLine::Action::kRun)
    options.answered = AnswerCommandLine(command_line);
  return options;
}

}  // namespace exercise
