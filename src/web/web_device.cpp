#include "web/web_device.h"

#include <emscripten.h>

#include <algorithm>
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

WebDevice::WebDevice()
    : charset_(Utf8TerminalCharset()), decoder_(charset_.input), frame_(&WriteToPage, nullptr) {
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
    if (const auto key = decoder_.Pop()) {
      if (!key->extended && key->code == kQuitChar) {
        break_marked_ = true;
        return Key::Extended();
      }
      return key;
    }
    if (input_position_ < input_size_) {
      decoder_.Add(input_[input_position_++]);
      continue;
    }
    if (BreakMarked()) return std::nullopt;
    Flush();  // time passes from here: the screen must be complete

    int timeout_ms = -1;
    if (const auto gap = decoder_.Gap()) {
      const auto quiet =
          std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - last_input_);
      timeout_ms =
          static_cast<int>(std::max<std::chrono::milliseconds::rep>(0, (*gap - quiet).count() + 1));
    }
    if (web_wait_for_input(timeout_ms) == 0) {
      decoder_.Timeout(
          std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - last_input_));
      continue;
    }
    const int got =
        web_take_input(reinterpret_cast<char*>(input_.data()), static_cast<int>(input_.size()));
    if (got > 0) {
      input_position_ = 0;
      input_size_ = static_cast<std::size_t>(got);
      last_input_ = Clock::now();
    }
  }
}

bool WebDevice::BreakMarked() {
  if (web_break_requested() != 0) break_marked_ = true;
  return break_marked_;
}

void WebDevice::DropWaitingKeys() {
  web_drop_input();
  decoder_.Reset();
  input_position_ = input_size_ = 0;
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
