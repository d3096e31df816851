// The terminal's character set: how each code page 866 byte is shown on it, and how the
// bytes it sends from 0x80 up are read as keys. Chosen from the locale's codeset, which the
// terminal's edge finds out; the tables and rules are here.
//
// UTF-8 (and the C/POSIX locale, ASCII by name, since today's terminals are UTF-8): every
// byte as the UTF-8 of its PC glyph. CP866: the bytes themselves. Any other codeset through
// a converter the edge provides, with '?' for what it cannot show. Outside UTF-8 no control byte
// and no byte 0x80-0x9F (C1 controls on many terminals) is ever shown raw, except the Cyrillic
// capitals of a CP866 terminal, which are its own glyphs. 7, 8, 10 and 13 stay themselves.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "vt/key_decoder.h"

namespace console {

struct GlyphBytes {
  std::array<char, 4> bytes{};
  std::uint8_t size = 0;
};

struct TerminalCharset {
  enum class Kind : std::uint8_t { kUtf8, kCp866, kOther };
  Kind kind = Kind::kUtf8;
  std::array<GlyphBytes, 256> glyphs{};
  InputCharset input;
};

// The UTF-8 one, without any converter behind it.
TerminalCharset Utf8TerminalCharset();
// The charsets of the codesets known by name: UTF-8, ASCII (the C and POSIX locales) and the
// empty name as UTF-8, CP866 as itself; nothing for any other name, which needs a converter.
std::optional<TerminalCharset> NamedCharsetFor(std::string_view codeset);

// Converts single characters between UTF-8 and a terminal's codeset; the terminal's edge
// provides it (through the system's converter).
class CodesetConverter {
 public:
  virtual ~CodesetConverter() = default;
  // The character whose UTF-8 is `utf8`, in the terminal's codeset; empty when the codeset
  // cannot hold that very character.
  virtual GlyphBytes ToTerminal(const GlyphBytes& utf8) = 0;
  // The terminal's byte as UTF-8; empty when it is no character of its own.
  virtual GlyphBytes FromTerminal(char byte) = 0;
};
// The charset of any other codeset, through its converter.
TerminalCharset ConvertedCharsetFor(CodesetConverter& converter);

// What the C library says the codeset of the user's locale is, once it has loaded it.
using CodesetQuery = const char* (*)();

// The codeset of the locale named `locale` (the first of LC_ALL, LC_CTYPE and LANG that is
// set and not empty, or empty for none), asking `query` only where the name does not
// answer. A C library that has no 8-bit locales answers UTF-8 for every name; where the name
// states another codeset ("ru_RU.KOI8-R"), that one is the terminal's.
std::string_view CodesetOfLocale(std::string_view locale, CodesetQuery query);

}  // namespace console
