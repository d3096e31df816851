// The screen texts, byte for byte in code page 866.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "array_filter/array_filter.h"
#include "array_io/array_io.h"
#include "main/program.h"

namespace {

// Two uppercase digits a byte, high half first, with single spaces between and none at the end:
// 0x82 0xA2 gives "82 A2".
std::string Hex(std::span<const std::uint8_t> bytes) {
  std::ostringstream out;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    if (i > 0) out << ' ';
    out << kDigits[bytes[i] >> 4] << kDigits[bytes[i] & 0xF];
  }
  return out.str();
}

// Compared as hex because letters that look alike differ here: heading A ends in 0x80, the
// Cyrillic capital, and heading B in 0x42, the ASCII letter. The uneven blanks around the two "<="
// of the explanation count as well.
TEST(Texts, AreTheCodePage866BytesOfTheOriginal) {
  EXPECT_EQ(Hex(exercise::kPrompt.View()),
            "82 A2 A5 A4 A8 E2 A5 20 A4 AB A8 AD E3 20 AC A0 E1 E1 A8 A2 A0 20 80 3A 3D 20");
  EXPECT_EQ(Hex(exercise::kHeadingA.View()), "82 EB A2 AE A4 20 AC A0 E1 E1 A8 A2 A0 20 80");
  EXPECT_EQ(Hex(exercise::kHeadingB.View()), "82 EB A2 AE A4 20 AC A0 E1 E1 A8 A2 A0 20 42");
  EXPECT_EQ(Hex(exercise::kExplanation.View()),
            "8C A0 E1 E1 A8 A2 20 82 20 E1 AE A7 A4 A0 AD 20 A8 A7 20 ED AB A5 AC A5 AD E2 AE A2 "
            "20 AC A0 E1 E1 A8 A2 A0 20 80 20 A2 E5 AE A4 EF E9 A8 E5 20 A2 20 A8 AD E2 A5 E0 A2 "
            "A0 AB 20 2D 31 3C 3D 20 41 28 69 29 20 3C 3D 32");
  // The prompt's 26 bytes include the blank after ":=".
  EXPECT_EQ(exercise::kPrompt.size, 26U);
  EXPECT_EQ(exercise::kExplanation.size, 72U);
}

}  // namespace
