/*
 * Cuts the next token out of a line and turns it into a signed 32-bit integer. ScanInteger finds
 * the token and hands it to ParseInteger, which strips the sign and picks the hexadecimal or
 * decimal parser. A failure comes back as an empty optional and ends as kMalformed.
 */
#include "console/number_reader.h"

namespace console {
namespace {

int HexDigit(std::uint8_t b) {
  if (b >= '0' && b <= '9') return b - '0';
  if (b >= 'a' && b <= 'f') return b - 'a' + 10;
  if (b >= 'A' && b <= 'F') return b - 'A' + 10;
  return -1;
}

// Up to 8 significant hex digits: any 32-bit pattern.
std::optional<std::uint32_t> ParseHex(std::span<const std::uint8_t> digits) {
  if (digits.empty()) return std::nullopt;
  std::uint32_t value = 0;
  int significant = 0;
  for (std::uint8_t b : digits) {
    const int d = HexDigit(b);
    if (d < 0) return std::nullopt;
    // Leading zeros do not count, so "$000000001F" is 31; a ninth significant digit would push
    // bits out of the value.
    if (value != 0 || d != 0) ++significant;
    if (significant > 8) return std::nullopt;
    value = (value << 4) | static_cast<std::uint32_t>(d);
  }
  return value;
}

// Decimal magnitude up to `limit`.
std::optional<std::uint32_t> ParseDecimal(std::span<const std::uint8_t> digits,
                                          std::uint32_t limit) {
  if (digits.empty()) return std::nullopt;
  std::uint32_t value = 0;
  for (std::uint8_t b : digits) {
    if (b < '0' || b > '9') return std::nullopt;
    const auto d = static_cast<std::uint32_t>(b - '0');
    // Tested before multiplying, so nothing overflows: with limit 2147483647, 214748364 accepts a
    // 7 but refuses an 8.
    if (value > (limit - d) / 10) return std::nullopt;
    value = value * 10 + d;
  }
  return value;
}

}  // namespace

std::optional<std::int32_t> ParseInteger(std::span<const std::uint8_t> token) {
  if (token.empty() || token.size() > kMaxTokenLength) return std::nullopt;
  bool negative = false;
  if (token[0] == '+' || token[0] == '-') {
    negative = token[0] == '-';
    token = token.subspan(1);
  }
  std::optional<std::uint32_t> magnitude;
  if (!token.empty() && token[0] == '$') {
    magnitude = ParseHex(token.subspan(1));
  } else {
    // The negative side reaches one further, which lets "-2147483648" through.
    magnitude = ParseDecimal(token, negative ? 0x80000000u : 0x7FFFFFFFu);
  }
  if (!magnitude) return std::nullopt;
  // Unsigned negation, then the two's-complement reading: no signed overflow anywhere.
  const std::uint32_t pattern = negative ? 0u - *magnitude : *magnitude;
  // "-5" has the pattern 0xFFFFFFFB here, and "-$FFFFFFFF" comes out as 1.
  return static_cast<std::int32_t>(pattern);
}

IntegerScan ScanInteger(std::span<const std::uint8_t> line, std::size_t& position) {
  while (position < line.size() && line[position] <= 32)
    ++position;
  // The default result is kNeedLine.
  if (position == line.size()) return {};
  const std::size_t start = position;
  while (position < line.size() && line[position] > 32)
    ++position;
  const auto value = ParseInteger(line.subspan(start, position - start));
  if (!value) return {IntegerScan::Kind::kMalformed, 0};
  return {IntegerScan::Kind::kNumber, *value};
}

}  // namespace console
