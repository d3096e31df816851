// What well-formed UTF-8 is, in one place: how long the character a lead byte begins is, the
// range its second byte must be in (which keeps out overlong forms, surrogates and values
// beyond U+10FFFF), and a character decoded and encoded. All of it constexpr, none of it
// allocating: the option sanitiser (and which characters it replaces), the key decoder and the
// character sets read it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace utf8 {

// The range of every continuation byte but the second, and of the second unless the lead
// narrows it.
inline constexpr std::uint8_t kContinuationLow = 0x80;
inline constexpr std::uint8_t kContinuationHigh = 0xBF;

struct Lead {
  // 1 to 4; 0 for a byte that begins no character (a continuation byte, 0xC0, 0xC1, 0xF5
  // and above).
  std::size_t length = 0;
  char32_t bits = 0;  // the value bits the lead carries
  std::uint8_t second_low = kContinuationLow;
  std::uint8_t second_high = kContinuationHigh;
};

constexpr Lead LeadOf(std::uint8_t byte) {
  if (byte < 0x80) return {1, byte};
  if (byte >= 0xC2 && byte <= 0xDF) return {2, static_cast<char32_t>(byte & 0x1FU)};
  if (byte >= 0xE0 && byte <= 0xEF) {
    // Below 0xA0 after 0xE0: overlong; above 0x9F after 0xED: surrogates.
    return {3, static_cast<char32_t>(byte & 0x0FU),
            byte == 0xE0 ? std::uint8_t{0xA0} : kContinuationLow,
            byte == 0xED ? std::uint8_t{0x9F} : kContinuationHigh};
  }
  if (byte >= 0xF0 && byte <= 0xF4) {
    // Below 0x90 after 0xF0: overlong; above 0x8F after 0xF4: beyond U+10FFFF.
    return {4, static_cast<char32_t>(byte & 0x07U),
            byte == 0xF0 ? std::uint8_t{0x90} : kContinuationLow,
            byte == 0xF4 ? std::uint8_t{0x8F} : kContinuationHigh};
  }
  return {};
}

// The value so far with one more continuation byte.
constexpr char32_t WithContinuation(char32_t value, std::uint8_t byte) {
  return (value << 6) | (byte & 0x3FU);
}

struct Decoded {
  char32_t code_point = 0;
  std::size_t length = 0;  // 0: `text` begins with no whole, well-formed character
};

// The character `text` begins with.
constexpr Decoded Decode(std::string_view text) {
  if (text.empty()) return {};
  const auto byte = [text](std::size_t k) { return static_cast<std::uint8_t>(text[k]); };
  const Lead lead = LeadOf(byte(0));
  if (lead.length == 0 || text.size() < lead.length) return {};
  char32_t value = lead.bits;
  for (std::size_t k = 1; k < lead.length; ++k) {
    const std::uint8_t low = k == 1 ? lead.second_low : kContinuationLow;
    const std::uint8_t high = k == 1 ? lead.second_high : kContinuationHigh;
    if (byte(k) < low || byte(k) > high) return {};
    value = WithContinuation(value, byte(k));
  }
  return {value, lead.length};
}

// True for a character a terminal acts on instead of showing it, or one that reorders the
// text after it: the C0 controls, DEL, the C1 controls (U+0080 to U+009F), the line and
// paragraph separators, and the controls of bidirectional text (U+061C, U+200E, U+200F,
// U+202A to U+202E, U+2066 to U+2069).
constexpr bool IsControl(char32_t c) {
  return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x061C || c == 0x200E || c == 0x200F ||
         (c >= 0x2028 && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

struct Encoded {
  std::array<char, 4> bytes{};
  std::size_t size = 0;
};

// The bytes of `c`, which is a scalar value (at most U+10FFFF, no surrogate).
constexpr Encoded Encode(char32_t c) {
  Encoded out;
  const auto put = [&out](char32_t bits) { out.bytes[out.size++] = static_cast<char>(bits); };
  const auto continuation = [&put](char32_t bits) { put(0x80U | (bits & 0x3FU)); };
  if (c < 0x80) {
    put(c);
  } else if (c < 0x800) {
    put(0xC0U | (c >> 6));
    continuation(c);
  } else if (c < 0x10000) {
    put(0xE0U | (c >> 12));
    continuation(c >> 6);
    continuation(c);
  } else {
    put(0xF0U | (c >> 18));
    continuation(c >> 12);
    continuation(c >> 6);
    continuation(c);
  }
  return out;
}

}  // namespace utf8
