#include "main/options.h"

#include <algorithm>
#include <array>
#include <span>

#include "runtime/runtime.h"

namespace exercise {
namespace {

// `text` after the `used` bytes of `out`, as far as it fits; returns the bytes now used.
std::size_t Append(std::string_view text, std::span<char> out, std::size_t used) {
  const std::size_t size = std::min(text.size(), out.size() - used);
  std::copy_n(text.data(), size, out.data() + used);
  return used + size;
}

// As Append, with nothing that a terminal would act on: control bytes, C1 controls (U+0080
// to U+009F) and bytes that are no UTF-8 become '?'.
std::size_t AppendShowable(std::string_view text, std::span<char> out, std::size_t used) {
  for (std::size_t i = 0; i < text.size() && used < out.size();) {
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
    if (whole && !control && used + length <= out.size()) {
      used = Append(text.substr(i, length), out, used);
    } else {
      out[used++] = '?';
    }
    i += whole ? length : 1;
  }
  return used;
}

}  // namespace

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
  // One line and the usage line, in one write; the argument cut to a line's worth.
  std::array<char, 256> message{};
  std::size_t used = Append("array-exercise: unknown option '", message, 0);
  used = AppendShowable(command_line.unknown.substr(0, 100), message, used);
  used = Append("'\n", message, used);
  used = Append(kUsageLine, message, used);
  runtime::WriteStandardError({message.data(), used});
  return 2;
}

}  // namespace exercise
