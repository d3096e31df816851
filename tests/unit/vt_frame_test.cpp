#include "vt/vt_frame.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "vt/terminal_charset.h"

namespace {

using console::VtFrame;

// What the frame handed on, write by write.
struct Writes {
  std::vector<std::string> each;
  static void Sink(void* owner, const char* data, std::size_t size) {
    static_cast<Writes*>(owner)->each.emplace_back(data, size);
  }
};

// More than a frame holds, in pieces of the sizes the console hands over (a row's glyphs,
// three-byte ones in UTF-8, with cursor moves between): every write within the frame, and
// together, in order, exactly what was put in.
TEST(VtFrame, WhatDoesNotFitGoesOutFirstAndNothingIsLost) {
  const console::TerminalCharset charset = *console::NamedCharsetFor("UTF-8");
  for (const std::size_t piece : {std::size_t{1}, std::size_t{80}, std::size_t{255}}) {
    Writes writes;
    VtFrame frame(&Writes::Sink, &writes);
    frame.SetCharset(charset);
    std::string expected;
    const std::vector<std::uint8_t> glyphs(piece, 0xB0);  // a box-drawing glyph: 3 bytes
    const std::string one = "\xE2\x96\x91";
    for (int row = 0; expected.size() < 3 * VtFrame::kCapacity; ++row) {
      frame.Glyphs(glyphs);
      for (std::size_t i = 0; i < piece; ++i)
        expected += one;
      frame.MoveCursor(row % 25, 0);
      expected += "\033[" + std::to_string(row % 25 + 1) + ";1H";
    }
    frame.Flush();
    std::string written;
    for (const std::string& write : writes.each) {
      EXPECT_LE(write.size(), VtFrame::kCapacity) << "piece " << piece;
      written += write;
    }
    EXPECT_GE(writes.each.size(), 3U) << "piece " << piece;
    EXPECT_TRUE(written == expected)
        << "piece " << piece << ": " << written.size() << " bytes of " << expected.size();
  }
}

}  // namespace
