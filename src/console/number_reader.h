// Reading an integer from the input line: pure code over the line's bytes.
//
// Bytes up to 32 (blanks, control bytes, the line end) are skipped; when the line runs out a
// new one is needed. The token is the run of bytes above 32 that follows: an optional "+" or
// "-", then decimal digits within the signed 32-bit range, or "$" and at most 8 significant
// hexadecimal digits of either case, a two's-complement pattern that "-" negates. Anything
// else, a token longer than 32 bytes included, is malformed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace console {

inline constexpr std::size_t kMaxTokenLength = 32;

// The value of a whole token, or nothing when it is malformed.
std::optional<std::int32_t> ParseInteger(std::span<const std::uint8_t> token);

struct IntegerScan {
  enum class Kind : std::uint8_t { kNeedLine, kNumber, kMalformed };
  Kind kind = Kind::kNeedLine;
  std::int32_t value = 0;
};

// Scans `line` from `position`, which ends after the token, or at the end when a new line is
// needed.
IntegerScan ScanInteger(std::span<const std::uint8_t> line, std::size_t& position);

}  // namespace console
