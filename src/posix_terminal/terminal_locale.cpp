#include "posix_terminal/terminal_locale.h"

#include <iconv.h>
#include <langinfo.h>

#include <clocale>
#include <cstdlib>
#include <string>

namespace console {
namespace {

class Converter {
 public:
  Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
  ~Converter() {
    if (ok()) iconv_close(cd_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;
  bool ok() const {
    // NOLINTNEXTLINE(performance-no-int-to-ptr): iconv_open's failure value is (iconv_t)-1
    return cd_ != reinterpret_cast<iconv_t>(-1);
  }

  // The whole of `in` converted, or an empty result.
  GlyphBytes Convert(const char* in, std::size_t in_size) {
    GlyphBytes out;
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    char* in_ptr = const_cast<char*>(in);
    char* out_ptr = out.bytes.data();
    std::size_t out_left = out.bytes.size();
    // Anything but 0 is no: -1 is a failure, and a count above 0 is of characters converted
    // into something else (some C libraries write '*' for what they cannot show).
    if (iconv(cd_, &in_ptr, &in_size, &out_ptr, &out_left) != 0 || in_size != 0 ||
        iconv(cd_, nullptr, nullptr, &out_ptr, &out_left) != 0) {
      return {};
    }
    out.size = static_cast<std::uint8_t>(out.bytes.size() - out_left);
    return out;
  }

 private:
  iconv_t cd_;
};

// Both ways between UTF-8 and one codeset.
class IconvConverter final : public CodesetConverter {
 public:
  explicit IconvConverter(const std::string& codeset)
      : to_terminal_(codeset.c_str(), "UTF-8"), from_terminal_("UTF-8", codeset.c_str()) {}
  bool ok() const { return to_terminal_.ok() && from_terminal_.ok(); }

  GlyphBytes ToTerminal(const GlyphBytes& utf8) override {
    return to_terminal_.Convert(utf8.bytes.data(), utf8.size);
  }
  GlyphBytes FromTerminal(char byte) override { return from_terminal_.Convert(&byte, 1); }

 private:
  Converter to_terminal_;
  Converter from_terminal_;
};

}  // namespace

TerminalCharset CharsetFor(std::string_view codeset) {
  if (std::optional<TerminalCharset> named = NamedCharsetFor(codeset)) return *named;
  IconvConverter converter{std::string(codeset)};
  if (!converter.ok()) return Utf8TerminalCharset();
  return ConvertedCharsetFor(converter);
}

const char* LoadedLocaleCodeset() {
  // Should the environment name no usable locale, the C locale stays.
  static_cast<void>(std::setlocale(LC_CTYPE, ""));
  return nl_langinfo(CODESET);
}

std::string_view LocaleCodeset(CodesetQuery query) {
  const char* name = nullptr;
  for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    name = std::getenv(variable);
    if (name != nullptr && *name != '\0') break;
  }
  return CodesetOfLocale(name != nullptr ? name : "", query);
}

}  // namespace console
