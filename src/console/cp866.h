// Code page 866: the character set of the PC text screen this console models.
//
// kCp866Glyphs gives the Unicode character the PC screen shows for each byte, control
// bytes included (1 is a smiling face, 127 a small house), so that a terminal of today can
// show any byte as the PC would. Cp866Text turns readable UTF-8 source text into code page
// 866 bytes at compile time; a character outside the code page does not compile.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "console/utf8.h"

namespace console {

inline constexpr std::array<char32_t, 256> kCp866Glyphs = {
    // 0x00-0x1F: the PC's glyphs for the control bytes (0 shows as a blank).
    U' ',
    U'\u263A',
    U'\u263B',
    U'\u2665',
    U'\u2666',
    U'\u2663',
    U'\u2660',
    U'\u2022',  //
    U'\u25D8',
    U'\u25CB',
    U'\u25D9',
    U'\u2642',
    U'\u2640',
    U'\u266A',
    U'\u266B',
    U'\u263C',
    U'\u25BA',
    U'\u25C4',
    U'\u2195',
    U'\u203C',
    U'\u00B6',
    U'\u00A7',
    U'\u25AC',
    U'\u21A8',
    U'\u2191',
    U'\u2193',
    U'\u2192',
    U'\u2190',
    U'\u221F',
    U'\u2194',
    U'\u25B2',
    U'\u25BC',
    // 0x20-0x7E: ASCII; 0x7F: the house.
    U' ',
    U'!',
    U'"',
    U'#',
    U'$',
    U'%',
    U'&',
    U'\'',
    U'(',
    U')',
    U'*',
    U'+',
    U',',
    U'-',
    U'.',
    U'/',
    U'0',
    U'1',
    U'2',
    U'3',
    U'4',
    U'5',
    U'6',
    U'7',
    U'8',
    U'9',
    U':',
    U';',
    U'<',
    U'=',
    U'>',
    U'?',
    U'@',
    U'A',
    U'B',
    U'C',
    U'D',
    U'E',
    U'F',
    U'G',
    U'H',
    U'I',
    U'J',
    U'K',
    U'L',
    U'M',
    U'N',
    U'O',
    U'P',
    U'Q',
    U'R',
    U'S',
    U'T',
    U'U',
    U'V',
    U'W',
    U'X',
    U'Y',
    U'Z',
    U'[',
    U'\\',
    U']',
    U'^',
    U'_',
    U'`',
    U'a',
    U'b',
    U'c',
    U'd',
    U'e',
    U'f',
    U'g',
    U'h',
    U'i',
    U'j',
    U'k',
    U'l',
    U'm',
    U'n',
    U'o',
    U'p',
    U'q',
    U'r',
    U's',
    U't',
    U'u',
    U'v',
    U'w',
    U'x',
    U'y',
    U'z',
    U'{',
    U'|',
    U'}',
    U'~',
    U'\u2302',
    // 0x80-0xAF: Cyrillic capitals, then the small letters a to p.
    U'\u0410',
    U'\u0411',
    U'\u0412',
    U'\u0413',
    U'\u0414',
    U'\u0415',
    U'\u0416',
    U'\u0417',
    U'\u0418',
    U'\u0419',
    U'\u041A',
    U'\u041B',
    U'\u041C',
    U'\u041D',
    U'\u041E',
    U'\u041F',
    U'\u0420',
    U'\u0421',
    U'\u0422',
    U'\u0423',
    U'\u0424',
    U'\u0425',
    U'\u0426',
    U'\u0427',
    U'\u0428',
    U'\u0429',
    U'\u042A',
    U'\u042B',
    U'\u042C',
    U'\u042D',
    U'\u042E',
    U'\u042F',
    U'\u0430',
    U'\u0431',
    U'\u0432',
    U'\u0433',
    U'\u0434',
    U'\u0435',
    U'\u0436',
    U'\u0437',
    U'\u0438',
    U'\u0439',
    U'\u043A',
    U'\u043B',
    U'\u043C',
    U'\u043D',
    U'\u043E',
    U'\u043F',
    // 0xB0-0xDF: shades, box drawing and blocks.
    U'\u2591',
    U'\u2592',
    U'\u2593',
    U'\u2502',
    U'\u2524',
    U'\u2561',
    U'\u2562',
    U'\u2556',
    U'\u2555',
    U'\u2563',
    U'\u2551',
    U'\u2557',
    U'\u255D',
    U'\u255C',
    U'\u255B',
    U'\u2510',
    U'\u2514',
    U'\u2534',
    U'\u252C',
    U'\u251C',
    U'\u2500',
    U'\u253C',
    U'\u255E',
    U'\u255F',
    U'\u255A',
    U'\u2554',
    U'\u2569',
    U'\u2566',
    U'\u2560',
    U'\u2550',
    U'\u256C',
    U'\u2567',
    U'\u2568',
    U'\u2564',
    U'\u2565',
    U'\u2559',
    U'\u2558',
    U'\u2552',
    U'\u2553',
    U'\u256B',
    U'\u256A',
    U'\u2518',
    U'\u250C',
    U'\u2588',
    U'\u2584',
    U'\u258C',
    U'\u2590',
    U'\u2580',
    // 0xE0-0xEF: the small letters r to ya.
    U'\u0440',
    U'\u0441',
    U'\u0442',
    U'\u0443',
    U'\u0444',
    U'\u0445',
    U'\u0446',
    U'\u0447',
    U'\u0448',
    U'\u0449',
    U'\u044A',
    U'\u044B',
    U'\u044C',
    U'\u044D',
    U'\u044E',
    U'\u044F',
    // 0xF0-0xFF: Yo, Ukrainian and Belarusian letters, symbols, no-break space.
    U'\u0401',
    U'\u0451',
    U'\u0404',
    U'\u0454',
    U'\u0407',
    U'\u0457',
    U'\u040E',
    U'\u045E',
    U'\u00B0',
    U'\u2219',
    U'\u00B7',
    U'\u221A',
    U'\u2116',
    U'\u00A4',
    U'\u25A0',
    U'\u00A0',
};

// The code page 866 byte among 0x80-0xFF that shows `c`, or -1. Typed characters map only to
// this upper half: ASCII arrives as itself, and the glyphs of the control bytes are not keys.
constexpr int Cp866UpperByteFor(char32_t c) {
  for (std::size_t b = 0x80; b < 0x100; ++b) {
    if (kCp866Glyphs[b] == c) return static_cast<int>(b);
  }
  return -1;
}

// A byte string in code page 866, built at compile time from UTF-8 source text.
template <std::size_t Capacity>
struct Cp866String {
  std::array<std::uint8_t, Capacity> bytes{};
  std::size_t size = 0;

  constexpr std::span<const std::uint8_t> View() const { return {bytes.data(), size}; }
};

namespace detail {
// Report a character the code page lacks, and text that is no UTF-8: calling them stops
// constant evaluation.
inline void NotInCodePage866() {}
inline void NotUtf8() {}
}  // namespace detail

template <std::size_t N>
consteval Cp866String<N> Cp866Text(const char (&text)[N]) {
  Cp866String<N> out;
  std::size_t i = 0;
  while (i + 1 < N) {  // the last element is the terminating NUL
    const utf8::Decoded decoded = utf8::Decode({&text[i], N - 1 - i});
    if (decoded.length == 0) detail::NotUtf8();
    const char32_t c = decoded.code_point;
    i += decoded.length;
    int byte = c < 0x80 ? static_cast<int>(c) : Cp866UpperByteFor(c);
    if (byte < 0) detail::NotInCodePage866();
    out.bytes[out.size++] = static_cast<std::uint8_t>(byte);
  }
  return out;
}

}  // namespace console
