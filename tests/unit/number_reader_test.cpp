/*
 * Checks number parsing at two levels: ParseInteger judges one bare token, and ScanInteger finds
 * the token in a line and moves the caller's position past what it used. The table covers signs,
 * hex, range limits and bad characters. The tests after it cover skipping, a line without a token,
 * and the result for a malformed one.
 */
#include "console/number_reader.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

namespace {

using console::IntegerScan;

// The span only points into the string, so the string must outlive it. Viewing the bytes as
// unsigned makes "\x80" 128 on every platform.
std::span<const std::uint8_t> Bytes(const std::string& s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

struct TokenCase {
  std::string token;
  // Empty when the token must be refused, which keeps a refusal distinct from a parsed 0.
  std::optional<std::int32_t> value;
};

// What a test line shows of a case (gtest would dump its raw bytes).
void PrintTo(const TokenCase& c, std::ostream* out) {
  *out << '"' << c.token << '"';
}

// The token spelled with letters and digits only, for the test's name.
std::string NameOf(const ::testing::TestParamInfo<TokenCase>& info) {
  // gtest wants unique names without punctuation. Spelling signs out keeps "7", "+7" and "-7"
  // apart, as 7, Plus7 and Minus7.
  std::string name;
  for (const char c : info.param.token) {
    if (c == '+') {
      name += "Plus";
    } else if (c == '-') {
      name += "Minus";
    } else if (c == '$') {
      name += "Hex";
    } else if ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) {
      name += c;
    } else {
      // Without the cast, a signed char would turn "\x80" into -128 and put a minus sign in the
      // name.
      name += "Byte" + std::to_string(static_cast<unsigned char>(c));
    }
  }
  return name;
}

class Tokens : public ::testing::TestWithParam<TokenCase> {};

TEST_P(Tokens, ParseAsTheRulesSay) {
  EXPECT_EQ(console::ParseInteger(Bytes(GetParam().token)), GetParam().value)
      << "token: " << GetParam().token;
}

// Hex digits fill 32 bits that are read as signed, so $FFFFFFFF is -1 and a minus in front makes
// it 1; $80000000 negated is itself. Leading zeros do not count against the width: nine digits
// pass in $000000001 but not in $123456789. Decimals are range-checked with their sign, so
// 2147483648 fits only as a negative.
INSTANTIATE_TEST_SUITE_P(
    Table, Tokens,
    ::testing::Values(TokenCase{"7", 7}, TokenCase{"+7", 7}, TokenCase{"-7", -7},
                      TokenCase{"007", 7}, TokenCase{"$1F", 31}, TokenCase{"$1f", 31},
                      TokenCase{"-$1f", -31}, TokenCase{"+$1F", 31}, TokenCase{"$FFFFFFFF", -1},
                      TokenCase{"$000000001", 1}, TokenCase{"$123456789", std::nullopt},
                      TokenCase{"-$80000000", INT32_MIN}, TokenCase{"$80000000", INT32_MIN},
                      TokenCase{"-$FFFFFFFF", 1}, TokenCase{"2147483647", INT32_MAX},
                      TokenCase{"-2147483648", INT32_MIN}, TokenCase{"2147483648", std::nullopt},
                      TokenCase{"-2147483649", std::nullopt},
                      TokenCase{"99999999999", std::nullopt}, TokenCase{"7abc", std::nullopt},
                      TokenCase{"abc", std::nullopt}, TokenCase{"-", std::nullopt},
                      TokenCase{"+", std::nullopt}, TokenCase{"$", std::nullopt},
                      TokenCase{"-$", std::nullopt}, TokenCase{"$G", std::nullopt},
                      TokenCase{"+-7", std::nullopt}, TokenCase{"7-", std::nullopt},
                      // The bytes either side of the digits; 9, a and A in a hex number.
                      TokenCase{"7/", std::nullopt}, TokenCase{"7:", std::nullopt},
                      TokenCase{"$9aA", 0x9AA}, TokenCase{"\x80", std::nullopt},
                      // 32 bytes is the longest token; a longer one is not cut to a prefix.
                      TokenCase{std::string(31, '0') + "5", 5},
                      TokenCase{std::string(32, '0') + "5", std::nullopt}),
    NameOf);

TEST(ScanInteger, SkipsBlanksAndControlBytesThenTakesOneToken) {
  const std::string line = " \t 7 and more\r\n";
  std::size_t position = 0;
  const IntegerScan scan = console::ScanInteger(Bytes(line), position);
  EXPECT_EQ(scan.kind, IntegerScan::Kind::kNumber);
  EXPECT_EQ(scan.value, 7);
  // The 7 is at index 3, so the scan stops on the blank after it and leaves the rest unread.
  EXPECT_EQ(position, 4U);
}

TEST(ScanInteger, AnEmptyOrBlankLineNeedsAnother) {
  for (const std::string line : {"\r\n", "   \r\n"}) {
    std::size_t position = 0;
    EXPECT_EQ(console::ScanInteger(Bytes(line), position).kind, IntegerScan::Kind::kNeedLine);
    // The line end is skipped like other control bytes, so the whole line is used up.
    EXPECT_EQ(position, line.size());
  }
}

TEST(ScanInteger, AMalformedTokenYieldsZero) {
  const std::string line = "5x\r\n";
  std::size_t position = 0;
  const IntegerScan scan = console::ScanInteger(Bytes(line), position);
  EXPECT_EQ(scan.kind, IntegerScan::Kind::kMalformed);
  // A typed 0 has the same value, so only the kind tells the two apart.
  EXPECT_EQ(scan.value, 0);
}

}  // namespace
