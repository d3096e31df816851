#include "console/screen_model.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "test_support.h"

namespace {

using console::PutEffect;
using console::ScreenModel;
using testing_support::Row;

void PutAll(ScreenModel& screen, const std::string& bytes) {
  for (char c : bytes)
    screen.Put(static_cast<std::uint8_t>(c));
}

TEST(ScreenModel, TextEndingInLastColumnWrapsAtOnce) {
  ScreenModel screen({10, 5});
  PutAll(screen, "123456789");
  EXPECT_EQ(screen.Put('0'), PutEffect::kGlyphWrapped);
  EXPECT_EQ(screen.CursorRow(), 1);
  EXPECT_EQ(screen.CursorColumn(), 0);
  // 8 never goes back up to the line the text wrapped from.
  PutAll(screen, "\b");
  EXPECT_EQ(screen.CursorRow(), 1);
  EXPECT_EQ(screen.CursorColumn(), 0);
  // A line end right after it leaves an empty line, as on the PC screen.
  PutAll(screen, "\r\nx");
  EXPECT_EQ(Row(screen, 0), "1234567890");
  EXPECT_EQ(Row(screen, 1), "");
  EXPECT_EQ(Row(screen, 2), "x");
}

TEST(ScreenModel, ControlBytesMoveTheCursorWithoutErasing) {
  ScreenModel screen({10, 5});
  PutAll(screen, "abc\b\bX");
  EXPECT_EQ(Row(screen, 0), "aXc");
  PutAll(screen, "\b\bY");  // back to the first column
  EXPECT_EQ(Row(screen, 0), "YXc");
  EXPECT_EQ(screen.CursorColumn(), 1);
  PutAll(screen, "\r");
  EXPECT_EQ(screen.CursorColumn(), 0);
  EXPECT_EQ(screen.Put('\b'), PutEffect::kControl);  // not past column 1
  EXPECT_EQ(screen.CursorColumn(), 0);
  PutAll(screen, "\n");
  EXPECT_EQ(screen.CursorRow(), 1);
  EXPECT_EQ(screen.CursorColumn(), 0);
  PutAll(screen, "ab\nc");  // 10 keeps the column
  EXPECT_EQ(Row(screen, 2), "  c");
  EXPECT_EQ(screen.Put(7), PutEffect::kBeep);
  EXPECT_EQ(screen.BeepCount(), 1);
  EXPECT_EQ(Row(screen, 2), "  c");
}

TEST(ScreenModel, ScrollsBelowTheLastLine) {
  ScreenModel screen({4, 3});
  PutAll(screen, "one\r\ntwo\r\nsix\r\nten");
  EXPECT_EQ(Row(screen, 0), "two");
  EXPECT_EQ(Row(screen, 1), "six");
  EXPECT_EQ(Row(screen, 2), "ten");
  // A wrap on the last line scrolls too.
  PutAll(screen, "!");
  EXPECT_EQ(Row(screen, 1), "ten!");
  EXPECT_EQ(Row(screen, 2), "");
  EXPECT_EQ(screen.CursorRow(), 2);
}

TEST(ScreenModel, OneByOneScreen) {
  ScreenModel screen({1, 1});
  EXPECT_EQ(screen.Put('a'), PutEffect::kGlyphWrapped);
  EXPECT_EQ(Row(screen, 0), "");  // scrolled away at once
  EXPECT_EQ(screen.CursorRow(), 0);
  EXPECT_EQ(screen.CursorColumn(), 0);
}

// What a device that learns no size from its terminal takes: the PC's 80x25 text screen.
TEST(ScreenModel, WithoutASizeIsEightyByTwentyFive) {
  ScreenModel screen(console::ScreenSize{});
  PutAll(screen, "top\r" + std::string(24, '\n') + std::string(79, '.'));
  EXPECT_EQ(Row(screen, 0), "top");  // 25 lines: nothing scrolled yet
  EXPECT_EQ(screen.CursorRow(), 24);
  EXPECT_EQ(screen.CursorColumn(), 79);  // and the last column still to come
  EXPECT_EQ(screen.Put('.'), PutEffect::kGlyphWrapped);
  EXPECT_EQ(Row(screen, 0), "");
}

TEST(ScreenModel, ClearBlanksAndHomes) {
  ScreenModel screen({5, 2});
  PutAll(screen, "abcdefg");
  screen.Clear();
  EXPECT_EQ(Row(screen, 0), "");
  EXPECT_EQ(Row(screen, 1), "");
  EXPECT_EQ(screen.CursorRow(), 0);
  EXPECT_EQ(screen.CursorColumn(), 0);
}

TEST(ScreenModel, ResizeKeepsTextAndCursorInside) {
  ScreenModel screen({6, 4});
  PutAll(screen, "abcdef12\r\n\r\nxyz");
  ASSERT_EQ(screen.CursorRow(), 3);
  screen.Resize({6, 3});  // the cursor's row is one too many: one line scrolls off
  EXPECT_EQ(screen.CursorRow(), 2);
  EXPECT_EQ(Row(screen, 0), "12");
  EXPECT_EQ(Row(screen, 2), "xyz");
  screen.Resize({3, 2});  // the cursor line stays, the lines above it scroll off
  EXPECT_EQ(screen.Size(), (console::ScreenSize{3, 2}));
  EXPECT_EQ(screen.CursorRow(), 1);
  EXPECT_EQ(screen.CursorColumn(), 2);
  EXPECT_EQ(Row(screen, 0), "");
  EXPECT_EQ(Row(screen, 1), "xyz");
  screen.Resize({8, 3});  // wider: every row blank to its new end
  EXPECT_EQ(Row(screen, 0), "");
  EXPECT_EQ(Row(screen, 1), "xyz");
  EXPECT_EQ(Row(screen, 2), "");
  PutAll(screen, "\r\n12345678");
  EXPECT_EQ(Row(screen, 1), "12345678");
  screen.Resize({4, 3});  // narrower, then taller: the new row is blank too
  screen.Resize({4, 4});
  EXPECT_EQ(Row(screen, 1), "1234");
  EXPECT_EQ(Row(screen, 3), "");
  screen.Resize({0, -3});  // clamped to 1x1
  EXPECT_EQ(screen.Size(), (console::ScreenSize{1, 1}));
  EXPECT_EQ(screen.CursorRow(), 0);
  EXPECT_EQ(screen.CursorColumn(), 0);
}

// Every row filled with its own letter, the cursor in the last column of the last row; then
// the new size. What was inside both sizes stays (lines above scroll off when rows go), new
// cells are blank, the cursor stays inside, and the next byte lands where the cursor is.
TEST(ScreenModel, ResizeTable) {
  using console::ScreenSize;
  const struct {
    ScreenSize from;
    ScreenSize to;
    ScreenSize size;  // the size modelled
  } cases[] = {
      {{1000, 500}, {999, 500}, {999, 500}},    // one column fewer at the largest
      {{1000, 500}, {1000, 499}, {1000, 499}},  // one row fewer: one line scrolls off
      {{999, 499}, {1000, 500}, {1000, 500}},   // up to the largest
      {{1000, 500}, {1001, 501}, {1000, 500}},  // beyond it: clamped
      {{80, 500}, {81, 500}, {81, 500}},       {{3, 4}, {2, 6}, {2, 6}}, {{80, 25}, {1, 1}, {1, 1}},
      {{1, 1}, {1000, 500}, {1000, 500}},
  };
  for (const auto& c : cases) {
    auto screen = std::make_unique<ScreenModel>(c.from);
    const std::string where = std::to_string(c.from.columns) + "x" + std::to_string(c.from.rows) +
                              " to " + std::to_string(c.to.columns) + "x" +
                              std::to_string(c.to.rows);
    ASSERT_EQ(screen->Size(), c.from) << where;
    const auto letter = [](int row) { return static_cast<std::uint8_t>('a' + row % 26); };
    for (int r = 0; r < c.from.rows; ++r) {
      const int count = r + 1 < c.from.rows ? c.from.columns : c.from.columns - 1;
      for (int k = 0; k < count; ++k)
        screen->Put(letter(r));
    }
    ASSERT_EQ(screen->CursorRow(), c.from.rows - 1) << where;
    ASSERT_EQ(screen->CursorColumn(), c.from.columns - 1) << where;

    screen->Resize(c.to);
    ASSERT_EQ(screen->Size(), c.size) << where;
    const int gone = std::max(0, c.from.rows - c.size.rows);  // lines scrolled off the top
    EXPECT_EQ(screen->CursorRow(), std::min(c.from.rows, c.size.rows) - 1) << where;
    EXPECT_EQ(screen->CursorColumn(), std::min(c.from.columns, c.size.columns) - 1) << where;
    int wrong = 0;
    for (int r = 0; r < c.size.rows; ++r) {
      for (int k = 0; k < c.size.columns; ++k) {
        const int old_row = r + gone;
        const bool kept = old_row < c.from.rows && k < c.from.columns &&
                          (old_row + 1 < c.from.rows || k + 1 < c.from.columns);
        const std::uint8_t expected = kept ? letter(old_row) : ' ';
        if (screen->Cell(r, k) != expected && wrong++ < 3) {
          ADD_FAILURE() << where << ": cell " << r << "," << k;
        }
      }
    }
    const int row = screen->CursorRow();
    const int column = screen->CursorColumn();
    const bool scrolls = column + 1 == c.size.columns && row + 1 == c.size.rows;
    screen->Put('#');
    EXPECT_EQ(screen->Cell(scrolls ? row - (c.size.rows > 1 ? 1 : 0) : row, column),
              c.size.rows > 1 || !scrolls ? '#' : ' ')
        << where;
  }
}

}  // namespace
