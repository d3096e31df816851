#include "main/options.h"

#include <array>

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
  // The argument is shown as it came, cut to a line's worth, with nothing that a terminal
  // would act on: control bytes, C1 controls (U+0080 to U+009F) and bytes that are no UTF-8
  // become '?'.
  std::array<char, 160> line{};
  std::size_t used = 0;
  auto put = [&](std::string_view text) {
    for (std::size_t i = 0; i < text.size() && used < line.size();) {
      const auto lead = static_cast<unsigned char>(text[i]);
      const std::size_t length = lead < 0x80                    ? 1
                                 : lead >= 0xC2 && lead <= 0xDF ? 2
                                 : lead >= 0xE0 && lead <= 0xEF ? 3
                                 : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                                : 0;
      bool whole = length > 0 && i + length <= text.size();
      for (std::size_t k = 1; whole && k < length; ++k)
        whole = (static_cast<unsigned char>(text[i + k]) & 0xC0) == 0x80;
      const bool control = length == 1 ? lead < 0x20 || lead == 0x7F
                                       : length == 2 && whole && lead == 0xC2 &&
                                             static_cast<unsigned char>(text[i + 1]) < 0xA0;
      if (whole && !control && used + length <= line.size()) {
        for (std::size_t k = 0; k < length; ++k)
          line[used++] = text[i + k];
      } else {
        line[used++] = '?';
      }
      i += whole ? length : 1;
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
