#include "main/options.h"

#include <array>
#include <cstring>

#include "runtime/runtime.h"

namespace exercise {

CommandLine ReadCommandLine(int argc, const char* const* argv) {
  CommandLine result;
  bool help = false;
  bool version = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (argument == "--help" || argument == "-h") {
      help = true;
    } else if (argument == "--version" || argument == "-V") {
      version = true;
    } else {
      result.action = CommandLine::Action::kUnknownOption;
      result.unknown = argument;
      return result;
    }
  }
  if (help) {
    result.action = CommandLine::Action::kHelp;
  } else if (version) {
    result.action = CommandLine::Action::kVersion;
  }
  return result;
}

int AnswerCommandLine(const CommandLine& command_line) {
  switch (command_line.action) {
    case CommandLine::Action::kRun:
      return 0;
    case CommandLine::Action::kHelp:
      runtime::WriteStandardOutput(kHelpText);
      return 0;
    case CommandLine::Action::kVersion:
      runtime::WriteStandardOutput(kVersionLine);
      return 0;
    case CommandLine::Action::kUnknownOption:
      break;
  }
  // The argument is shown as it came, cut to a line's worth, with no control byte raw.
  std::array<char, 160> line{};
  std::size_t used = 0;
  auto put = [&](std::string_view text) {
    for (const char c : text) {
      if (used == line.size()) return;
      const auto u = static_cast<unsigned char>(c);
      line[used++] = u < 0x20 || u == 0x7F ? '?' : c;
    }
  };
  put("array-exercise: unknown option '");
  put(command_line.unknown.substr(0, 100));
  put("'");
  runtime::WriteStandardError({line.data(), used});
  runtime::WriteStandardError("\n");
  runtime::WriteStandardError(kUsageLine);
  return 2;
}

}  // namespace exercise
