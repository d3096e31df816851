// The terminal's character set: how each code page 866 byte is shown on it, and how the
// bytes it sends from 0x80 up are read as keys. Chosen from the locale's codeset.
//
// UTF-8 (and the C/POSIX locale, ASCII by name, since today's terminals are UTF-8): every
// byte as the UTF-8 of its PC glyph. CP866: the bytes themselves. Any other codeset through
// iconv, with '?' for what it cannot show. Outside UTF-8 no control byte and no byte
// 0x80-0x9F (C1 controls on many terminals) is ever shown raw, except the Cyrillic capitals
// of a CP866 terminal, which are its own glyphs. 7, 8, 10 and 13 stay themselves.
#pragma once

#include <array>
#include <cstdint>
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

// For a codeset name as nl_langinfo(CODESET) gives it; an unknown one is taken as UTF-8.
TerminalCharset CharsetFor(std::string_view codeset);
// The UTF-8 one, as CharsetFor("UTF-8") gives it, without any converter behind it.
TerminalCharset Utf8TerminalCharset();

// What the C library says the codeset of the user's locale is, once it has loaded it.
using CodesetQuery = const char* (*)();
const char* LoadedLocaleCodeset();  // setlocale(LC_CTYPE, "") and nl_langinfo(CODESET)

// The codeset of the user's locale (LC_CTYPE from the environment). A C library that has no
// 8-bit locales answers UTF-8 for every name; where the name states another codeset
// ("ru_RU.KOI8-R"), that one is the terminal's.
std::string_view LocaleCodeset(CodesetQuery query = LoadedLocaleCodeset);

}  // namespace console
