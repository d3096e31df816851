#include "vt/terminal_charset.h"

#include <cctype>
#include <string>

#include "console/cp866.h"
#include "console/utf8.h"

namespace console {
namespace {

bool IsLayoutByte(std::uint8_t b) {
  return b == 7 || b == 8 || b == 10 || b == 13;
}

GlyphBytes Single(char c) {
  return GlyphBytes{{c, 0, 0, 0}, 1};
}

GlyphBytes Utf8Of(char32_t c) {
  const utf8::Encoded encoded = utf8::Encode(c);
  return GlyphBytes{encoded.bytes, static_cast<std::uint8_t>(encoded.size)};
}

// "UTF-8", "utf8" and "Utf_8" are one name.
std::string Normalized(std::string_view name) {
  std::string out;
  for (char c : name) {
    if (c != '-' && c != '_') out += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  return out;
}

bool SafeOutsideUtf8(const GlyphBytes& g) {
  for (std::uint8_t i = 0; i < g.size; ++i) {
    const auto b = static_cast<unsigned char>(g.bytes[i]);
    if (b < 0x20 || b == 0x7F || (b >= 0x80 && b <= 0x9F)) return false;
  }
  return g.size > 0;
}

// The character of a conversion's result; 0 for none.
char32_t DecodeUtf8(const GlyphBytes& g) {
  const utf8::Decoded decoded = utf8::Decode({g.bytes.data(), g.size});
  return decoded.length == g.size ? decoded.code_point : 0;
}

TerminalCharset Utf8Charset() {
  TerminalCharset charset;
  charset.kind = TerminalCharset::Kind::kUtf8;
  for (std::size_t b = 0; b < 256; ++b)
    charset.glyphs[b] = Utf8Of(kCp866Glyphs[b]);
  return charset;
}

TerminalCharset Cp866Charset() {
  TerminalCharset charset;
  charset.kind = TerminalCharset::Kind::kCp866;
  charset.input.utf8 = false;
  for (std::size_t b = 0; b < 256; ++b) {
    const bool control = b < 0x20 || b == 0x7F;
    charset.glyphs[b] = b == 0 ? Single(' ') : control ? Single('?') : Single(static_cast<char>(b));
  }
  for (std::size_t i = 0; i < 128; ++i)
    charset.input.upper[i] = static_cast<std::uint8_t>(0x80 + i);
  return charset;
}

TerminalCharset ConvertedCharset(CodesetConverter& converter) {
  TerminalCharset charset;
  charset.kind = TerminalCharset::Kind::kOther;
  charset.input.utf8 = false;
  for (std::size_t b = 0; b < 256; ++b) {
    const GlyphBytes utf8 = Utf8Of(kCp866Glyphs[b]);
    const GlyphBytes shown = converter.ToTerminal(utf8);
    charset.glyphs[b] = SafeOutsideUtf8(shown) ? shown : Single('?');
  }
  for (std::size_t i = 0; i < 128; ++i) {
    const char byte = static_cast<char>(0x80 + i);
    const int mapped = Cp866UpperByteFor(DecodeUtf8(converter.FromTerminal(byte)));
    charset.input.upper[i] = mapped > 0 ? static_cast<std::uint8_t>(mapped) : 0;
  }
  return charset;
}

}  // namespace

namespace {

// 7, 8, 10 and 13 act on every terminal: they stay themselves.
TerminalCharset WithLayoutBytes(TerminalCharset charset) {
  for (std::size_t b = 0; b < 256; ++b) {
    if (IsLayoutByte(static_cast<std::uint8_t>(b)))
      charset.glyphs[b] = Single(static_cast<char>(b));
  }
  return charset;
}

}  // namespace

TerminalCharset Utf8TerminalCharset() {
  return WithLayoutBytes(Utf8Charset());
}

std::optional<TerminalCharset> NamedCharsetFor(std::string_view codeset) {
  const std::string name = Normalized(codeset);
  if (name == "UTF8" || name == "ANSIX3.41968" || name == "ASCII" || name == "USASCII" ||
      name.empty()) {
    return Utf8TerminalCharset();
  }
  if (name == "CP866" || name == "IBM866" || name == "866") return WithLayoutBytes(Cp866Charset());
  return std::nullopt;
}

TerminalCharset ConvertedCharsetFor(CodesetConverter& converter) {
  return WithLayoutBytes(ConvertedCharset(converter));
}

std::string_view CodesetOfLocale(std::string_view locale, CodesetQuery query) {
  // Loading a locale costs a dozen system calls and allocations, so where the locale's name
  // answers (the C locale, or a name stating UTF-8 such as "ru_RU.UTF-8@euro") it is not
  // loaded: the answer would be the same.
  if (locale.empty() || locale == "C" || locale == "POSIX") return "ANSI_X3.4-1968";
  std::string_view named;  // the codeset the name states, between '.' and '@'
  if (const std::size_t dot = locale.find('.'); dot != std::string_view::npos) {
    named = locale.substr(dot + 1, locale.find('@', dot) - dot - 1);
    if (Normalized(named) == "UTF8") return "UTF-8";
  }
  const char* loaded = query();
  const std::string_view codeset = loaded != nullptr ? loaded : "";
  // UTF-8 for a name that states another codeset: the C library has no such locale of its
  // own (it gives every name UTF-8), yet the terminal was set up for the name.
  if (Normalized(codeset) == "UTF8" && !named.empty()) return named;
  return codeset;
}

}  // namespace console
