// The text screen as the PC had it: a rectangle of character cells and a cursor.
//
// Output rules: a byte is shown at the cursor, which moves right, and after the last column
// it goes at once to column 1 of the next line. 13 goes to column 1, 10 to the next line in
// the same column, 8 one column left but not past column 1 (nothing is erased), 7 is a beep.
// Going down from the last line scrolls the screen up by one blank line.
//
// The model decides where the cursor is; a device draws what the model did. The cells of the
// largest screen live in the model itself (half a megabyte: the program keeps its one model
// in static storage), so that nothing is ever allocated and a resize only moves rows.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace console {

struct ScreenSize {
  int columns = 80;
  int rows = 25;
  friend constexpr bool operator==(const ScreenSize&, const ScreenSize&) = default;
};

// What one byte did, so that a device can follow the model exactly.
enum class PutEffect : std::uint8_t {
  kGlyph,         // shown at the cursor, cursor moved right
  kGlyphWrapped,  // shown in the last column, cursor went to column 1 of the next line
  kControl,       // 8, 10 or 13 moved the cursor
  kBeep,          // 7
};

class ScreenModel {
 public:
  static constexpr int kMaxColumns = 1000;
  static constexpr int kMaxRows = 500;

  explicit ScreenModel(ScreenSize size = {}) noexcept;

  // Takes a new size (clamped to 1..kMax), keeps the text that still fits and the cursor
  // inside: when rows go, lines scroll off the top as far as needed to keep the cursor line.
  void Resize(ScreenSize size);
  void Clear();
  PutEffect Put(std::uint8_t byte);

  ScreenSize Size() const { return size_; }
  int CursorRow() const { return row_; }        // 0-based
  int CursorColumn() const { return column_; }  // 0-based
  std::uint8_t Cell(int row, int column) const { return cells_[Index(row, column)]; }
  long BeepCount() const { return beeps_; }

 private:
  std::size_t Index(int row, int column) const {
    return static_cast<std::size_t>(row) * static_cast<std::size_t>(size_.columns) +
           static_cast<std::size_t>(column);
  }
  void LineFeed();
  void ScrollUp(int lines);

  // Left uninitialised on purpose: only the cells in use are ever touched.
  std::array<std::uint8_t, static_cast<std::size_t>(kMaxColumns) * kMaxRows> cells_;
  ScreenSize size_;
  int row_ = 0;
  int column_ = 0;
  long beeps_ = 0;
};

}  // namespace console
