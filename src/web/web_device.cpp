#include "web/web_device.h"

#include <emscripten.h>

#include "console/cp866.h"

// The page's side: the functions exercise-page.js puts on the module.
// clang-format off
// The screen: `cells` holds the rows one after another, 80 UTF-16 code units each.
EM_JS(void, web_show, (const char16_t* cells, int rows, int columns, int row, int column), {
  Module.exerciseShow(HEAPU16.subarray(cells >> 1, (cells >> 1) + rows * columns), columns,
                      row, column);
});
// Waits until the page has a key or a break for the program.
EM_ASYNC_JS(void, web_wait_for_key, (), {
  await Module.exerciseWaitForKey();
});
// The next key the page has, or -2 (kNoKey).
EM_JS(int, web_take_key, (), {
  return Module.exerciseTakeKey();
});
EM_JS(int, web_break_requested, (), {
  return Module.exerciseBreakRequested() ? 1 : 0;
});
EM_JS(void, web_drop_keys, (), {
  Module.exerciseDropKeys();
});
EM_JS(void, web_finished, (int exit_code), {
  Module.exerciseFinished(exit_code);
});
// clang-format on

namespace console {

Key WebDevice::KeyFor(int page_key) {
  if (page_key < 0 || page_key > 0x10FFFF) return Key::Extended();
  if (page_key < 0x80) return Key::Byte(static_cast<std::uint8_t>(page_key));
  const int byte = Cp866UpperByteFor(static_cast<char32_t>(page_key));
  return byte >= 0 ? Key::Byte(static_cast<std::uint8_t>(byte)) : Key::Extended();
}

void WebDevice::Flush() {
  if (!changed_) return;
  changed_ = false;
  for (int row = 0; row < kScreen.rows; ++row) {
    for (int column = 0; column < kScreen.columns; ++column) {
      cells_[static_cast<std::size_t>(row * kScreen.columns + column)] =
          static_cast<char16_t>(kCp866Glyphs[screen_.Cell(row, column)]);
    }
  }
  web_show(cells_.data(), kScreen.rows, kScreen.columns, screen_.CursorRow(),
           screen_.CursorColumn());
}

// The model has laid the bytes out already: the page is shown the model at the next flush.
void WebDevice::Write(std::span<const std::uint8_t> /*bytes*/) {
  changed_ = true;
}

void WebDevice::ClearScreen() {
  changed_ = true;
}

void WebDevice::MoveCursor(int /*row*/, int /*column*/) {
  changed_ = true;
}

std::optional<Key> WebDevice::ReadKey() {
  for (;;) {
    if (BreakMarked()) return std::nullopt;
    const int page_key = web_take_key();
    if (page_key == kQuitKey) {
      break_marked_ = true;
      return Key::Extended();
    }
    if (page_key != kNoKey) return KeyFor(page_key);
    Flush();  // time passes from here: the screen must be complete
    web_wait_for_key();
  }
}

bool WebDevice::BreakMarked() {
  if (web_break_requested() != 0) break_marked_ = true;
  return break_marked_;
}

void WebDevice::DropWaitingKeys() {
  web_drop_keys();
}

void WebDevice::Close() {
  if (closed_) return;
  closed_ = true;
  Flush();
}

int WebDevice::Finish(int exit_code) {
  web_finished(exit_code);
  return exit_code;
}

}  // namespace console
