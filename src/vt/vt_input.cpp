/*
 * Turns received terminal bytes into keys on demand: Received restarts the buffer, Next feeds the
 * decoder one byte at a time until a key pops out, and WaitLimitMs and Quiet settle an unfinished
 * sequence by the time elapsed.
 */
#include "vt/vt_input.h"

#include <algorithm>

namespace console {

void VtInput::Configure(const InputCharset& charset, int quit_char) {
  decoder_ = KeyDecoder(charset);
  quit_char_ = quit_char;
}

std::optional<Key> VtInput::Next(bool& break_marked) {
  for (;;) {
    if (const auto key = decoder_.Pop()) {
      if (!key->extended && key->code == quit_char_) {
        break_marked = true;
        return Key::Extended();
      }
      return key;
    }
    if (position_ == size_) return std::nullopt;
    decoder_.Add(bytes_[position_++]);
  }
}

int VtInput::WaitLimitMs() const {
  const auto gap = decoder_.Gap();
  if (!gap) return -1;
  // With a gap of 50 ms and 20 ms already quiet the wait is 31; after 60 quiet ms it is 0.
  const auto quiet =
      std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - last_byte_);
  // +1: never wake a hair early.
  return static_cast<int>(std::max<std::chrono::milliseconds::rep>(0, (*gap - quiet).count() + 1));
}

void VtInput::Quiet() {
  decoder_.Timeout(
      std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - last_byte_));
}

void VtInput::Received(std::size_t count) {
  position_ = 0;
  size_ = std::min(count, bytes_.size());
  last_byte_ = Clock::now();
}

void VtInput::Drop() {
  decoder_.Reset();
  position_ = size_ = 0;
}

}  // namespace console
