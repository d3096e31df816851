#include "web/web_device.h"

#include <emscripten.h>

#include <utility>

// The page's side: the functions exercise-page.js puts on the module.
// clang-format off
EM_JS(void, web_write, (const char* data, int size), {
  Module.exerciseWrite(HEAPU8.slice(data, data + size));
});
// Waits until the page has bytes or a break for the program (1), or `timeout_ms` passed (0);
// -1: no limit.
EM_ASYNC_JS(int, web_wait_for_input, (int timeout_ms), {
  return await Module.exerciseWaitForInput(timeout_ms);
});
// Moves up to `capacity` waiting bytes into `buffer`; returns how many.
EM_JS(int, web_take_input, (char* buffer, int capacity), {
  const bytes = Module.exerciseTakeInput(capacity);
  HEAPU8.set(bytes, buffer);
  return bytes.length;
});
EM_JS(int, web_break_requested, (), {
  return Module.exerciseBreakRequested() ? 1 : 0;
});
EM_JS(void, web_drop_input, (), {
  Module.exerciseDropInput();
});
EM_JS(void, web_finished, (int exit_code), {
  Module.exerciseFinished(exit_code);
});
// clang-format on

namespace console {
namespace {

constexpr int kQuitChar = 0x1c;  // Ctrl+\, the break key of terminals

void WriteToPage(void* /*owner*/, const char* data, std::size_t size) {
  web_write(data, static_cast<int>(size));
}

}  // namespace

WebDevice::WebDevice() : charset_(Utf8TerminalCharset()), frame_(&WriteToPage, nullptr) {
  input_.Configure(charset_.input, kQuitChar);
  frame_.SetCharset(charset_);
}

void WebDevice::Flush() {
  frame_.Flush();
}

void WebDevice::Write(std::span<const std::uint8_t> bytes) {
  frame_.Glyphs(bytes);
}

void WebDevice::ClearScreen() {
  frame_.Clear();
}

void WebDevice::MoveCursor(int row, int column) {
  frame_.MoveCursor(row, column);
}

std::optional<Key> WebDevice::ReadKey() {
  for (;;) {
    if (const auto key = input_.Next(break_marked_)) return key;
    if (BreakMarked()) return std::nullopt;
    Flush();  // time passes from here: the screen must be complete

    if (web_wait_for_input(input_.WaitLimitMs()) == 0) {
      input_.Quiet();
      continue;
    }
    const std::span<std::uint8_t> buffer = input_.Buffer();
    const int got =
        web_take_input(reinterpret_cast<char*>(buffer.data()), static_cast<int>(buffer.size()));
    if (got > 0) input_.Received(static_cast<std::size_t>(got));
  }
}

bool WebDevice::BreakMarked() {
  if (web_break_requested() != 0) break_marked_ = true;
  return break_marked_;
}

void WebDevice::DropWaitingKeys() {
  web_drop_input();
  input_.Drop();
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
