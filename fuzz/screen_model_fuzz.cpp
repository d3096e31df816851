// The screen model fed arbitrary bytes, clears and resizes (1x1 up to 1000 columns).
//
// Input: bytes to put; 0xFE clears; 0xFF followed by three bytes resizes to
// 1 + (b1 * 256 + b2) % 1000 columns and 1 + b3 % 60 rows.
//
// Properties: the cursor is always inside the screen, and the cells always match a plain
// reference model kept here as a full rectangle of rows.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "console/screen_model.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

struct Reference {
  int columns = 80;
  int rows = 25;
  int row = 0;
  int column = 0;
  std::vector<std::string> cells = std::vector<std::string>(25, std::string(80, ' '));

  void Down() {
    if (row + 1 < rows) {
      ++row;
    } else {
      cells.erase(cells.begin());
      cells.emplace_back(static_cast<std::size_t>(columns), ' ');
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
      cells[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)] = static_cast<char>(b);
      if (++column == columns) {
        column = 0;
        Down();
      }
    }
  }
  void Resize(int new_columns, int new_rows) {
    while (row >= new_rows) {
      cells.erase(cells.begin());
      cells.emplace_back(static_cast<std::size_t>(columns), ' ');
      --row;
    }
    cells.resize(static_cast<std::size_t>(new_rows),
                 std::string(static_cast<std::size_t>(columns), ' '));
    for (std::string& line : cells)
      line.resize(static_cast<std::size_t>(new_columns), ' ');
    columns = new_columns;
    rows = new_rows;
    column = std::min(column, columns - 1);
  }
  void Clear() {
    for (std::string& line : cells)
      line.assign(static_cast<std::size_t>(columns), ' ');
    row = column = 0;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  console::ScreenModel screen;
  Reference reference;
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
    const console::ScreenSize s = screen.Size();
    Check(s.columns == reference.columns && s.rows == reference.rows);
    Check(screen.CursorRow() >= 0 && screen.CursorRow() < s.rows);
    Check(screen.CursorColumn() >= 0 && screen.CursorColumn() < s.columns);
    Check(screen.CursorRow() == reference.row && screen.CursorColumn() == reference.column);
  }
  for (int r = 0; r < reference.rows; ++r) {
    for (int c = 0; c < reference.columns; ++c) {
      Check(screen.Cell(r, c) ==
            static_cast<std::uint8_t>(
                reference.cells[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)]));
    }
  }
  return 0;
}
