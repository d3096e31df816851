// The screen model fed arbitrary bytes, clears and resizes (1x1 up to 1000 columns).
//
// Input: bytes to put; 0xFE clears; 0xFF followed by three bytes resizes to
// 1 + (b1 * 256 + b2) % 1000 columns and 1 + b3 % 60 rows.
//
// Properties: the cursor is always inside the screen and where a plain reference model has
// it, and at the end the cells match that model's.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "console/screen_model.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

// The checks need no coverage feedback: the fuzzer is guided by the model under test.
#define NO_COVERAGE __attribute__((no_sanitize("coverage")))

constexpr int kMaxColumns = 1000;
constexpr int kMaxRows = 60;

// The plain reference: a rectangle of the largest size the input can ask for, of which the
// top left `columns` x `rows` is the screen. Everything outside it is blank, so that a
// screen that grows again shows blanks there. One instance, reset for every input: nothing
// is allocated per input.
struct Reference {
  int columns = 80;
  int rows = 25;
  int row = 0;
  int column = 0;
  char cells[kMaxRows][kMaxColumns];

  Reference() { std::memset(cells, ' ', sizeof cells); }

  void BlankOutside(int keep_columns, int keep_rows) {
    for (int r = 0; r < kMaxRows; ++r) {
      const int from = r < keep_rows ? keep_columns : 0;
      std::memset(&cells[r][from], ' ', static_cast<std::size_t>(kMaxColumns - from));
    }
  }
  void ScrollUp() {
    for (int r = 0; r + 1 < rows; ++r)
      std::memcpy(cells[r], cells[r + 1], kMaxColumns);
    std::memset(cells[rows - 1], ' ', kMaxColumns);
  }
  void Down() {
    if (row + 1 < rows) {
      ++row;
    } else {
      ScrollUp();
    }
  }
  void Put(std::uint8_t b) {
    if (b == 7) return;
    if (b == 8) {
      column = std::max(column - 1, 0);
    } else if (b == 10) {
      Down();
    } else if (b == 13) {
      column = 0;
    } else {
      cells[row][column] = static_cast<char>(b);
      if (++column == columns) {
        column = 0;
        Down();
      }
    }
  }
  void Resize(int new_columns, int new_rows) {
    while (row >= new_rows) {
      ScrollUp();
      --row;
    }
    BlankOutside(new_columns, new_rows);
    columns = new_columns;
    rows = new_rows;
    column = std::min(column, columns - 1);
  }
  void Clear() {
    BlankOutside(0, 0);
    row = column = 0;
  }
  // The state of a model made anew: 80x25, blank.
  void Reset() {
    Clear();
    columns = 80;
    rows = 25;
  }
};

Reference reference;

NO_COVERAGE void CheckCursor(const console::ScreenModel& screen) {
  const console::ScreenSize s = screen.Size();
  Check(s.columns == reference.columns && s.rows == reference.rows);
  Check(screen.CursorRow() >= 0 && screen.CursorRow() < s.rows);
  Check(screen.CursorColumn() >= 0 && screen.CursorColumn() < s.columns);
  Check(screen.CursorRow() == reference.row && screen.CursorColumn() == reference.column);
}

NO_COVERAGE void CheckCells(const console::ScreenModel& screen) {
  for (int r = 0; r < reference.rows; ++r) {
    for (int c = 0; c < reference.columns; ++c)
      Check(screen.Cell(r, c) == static_cast<std::uint8_t>(reference.cells[r][c]));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  console::ScreenModel screen;
  reference.Reset();
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == 0xFF && i + 3 < size) {
      const int columns = 1 + (data[i + 1] * 256 + data[i + 2]) % 1000;
      const int rows = 1 + data[i + 3] % 60;
      i += 3;
      screen.Resize({columns, rows});
      reference.Resize(columns, rows);
    } else if (data[i] == 0xFE) {
      screen.Clear();
      reference.Clear();
    } else {
      screen.Put(data[i]);
      reference.Put(data[i]);
    }
    CheckCursor(screen);
  }
  CheckCells(screen);
  return 0;
}
