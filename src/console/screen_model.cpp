/*
 * Models a character screen as one block of bytes, row after row at the current width, with a
 * cursor and a count of beeps. Put stores a glyph or acts on a control byte, scrolling at the
 * bottom, and its result tells the caller when a glyph wrapped. Because rows are packed by width,
 * Resize has to move them when the width changes.
 */
#include "console/screen_model.h"

#include <algorithm>
#include <cstring>

namespace console {
namespace {

constexpr std::uint8_t kBlank = ' ';

// At least one row and column remain, so the cursor has a cell to stand on.
ScreenSize Clamped(ScreenSize size) {
  return {std::clamp(size.columns, 1, ScreenModel::kMaxColumns),
          std::clamp(size.rows, 1, ScreenModel::kMaxRows)};
}

}  // namespace

ScreenModel::ScreenModel(ScreenSize size) noexcept : size_(Clamped(size)) {
  Clear();
}

void ScreenModel::Clear() {
  std::memset(cells_.data(), kBlank, Index(size_.rows, 0));
  row_ = 0;
  column_ = 0;
}

void ScreenModel::Resize(ScreenSize size) {
  const ScreenSize next = Clamped(size);
  if (row_ >= next.rows) {
    // Uses the old size, so it must precede the change: shrinking to 10 rows with the cursor in
    // row 20 scrolls by 11 and leaves it in row 9.
    ScrollUp(row_ - next.rows + 1);
    row_ = next.rows - 1;
  }
  const auto old_columns = static_cast<std::size_t>(size_.columns);
  const auto new_columns = static_cast<std::size_t>(next.columns);
  const int kept_rows = std::min(size_.rows, next.rows);
  std::uint8_t* cells = cells_.data();
  if (new_columns < old_columns) {
    // Narrowed rows move towards the front, so the first goes first; widening runs from the last
    // row, or it would overwrite rows not yet moved.
    for (int r = 0; r < kept_rows; ++r) {
      const auto ur = static_cast<std::size_t>(r);
      std::memmove(cells + ur * new_columns, cells + ur * old_columns, new_columns);
    }
  } else if (new_columns > old_columns) {
    for (int r = kept_rows - 1; r >= 0; --r) {
      const auto ur = static_cast<std::size_t>(r);
      std::memmove(cells + ur * new_columns, cells + ur * old_columns, old_columns);
      std::memset(cells + ur * new_columns + old_columns, kBlank, new_columns - old_columns);
    }
  }
  size_ = next;
  if (next.rows > kept_rows) {
    std::memset(cells + Index(kept_rows, 0), kBlank, Index(next.rows, 0) - Index(kept_rows, 0));
  }
  column_ = std::min(column_, next.columns - 1);
}

PutEffect ScreenModel::Put(std::uint8_t byte) {
  switch (byte) {
    case 7:
      ++beeps_;
      return PutEffect::kBeep;
    case 8:
      // Backspace stops at the left edge and erases nothing.
      if (column_ > 0) --column_;
      return PutEffect::kControl;
    case 10:
      LineFeed();
      return PutEffect::kControl;
    case 13:
      column_ = 0;
      return PutEffect::kControl;
    default:
      break;
  }
  cells_[Index(row_, column_)] = byte;
  if (column_ + 1 < size_.columns) {
    ++column_;
    return PutEffect::kGlyph;
  }
  column_ = 0;
  LineFeed();
  return PutEffect::kGlyphWrapped;
}

void ScreenModel::LineFeed() {
  if (row_ + 1 < size_.rows) {
    ++row_;
  } else {
    ScrollUp(1);
  }
}

void ScreenModel::ScrollUp(int lines) {
  // Keeps the shift within the screen, so the length moved cannot wrap below zero.
  lines = std::min(lines, size_.rows);
  const std::size_t shift = Index(lines, 0);
  const std::size_t total = Index(size_.rows, 0);
  std::memmove(cells_.data(), cells_.data() + shift, total - shift);
  std::memset(cells_.data() + total - shift, kBlank, shift);
}

}  // namespace console
