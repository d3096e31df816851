// The keys of a VT-style terminal, read from the bytes it sends: the bytes read but not yet
// decoded, the key decoder, and the quiet after the last byte that tells a lone Esc from the
// start of a sequence. The device reads the bytes and waits; this decides what they are, and
// how many a read may take without reaching into the next key.
//
// The terminal's quit character is the break key: it comes as an extended key and marks
// the break.
#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "console/key.h"
#include "vt/key_decoder.h"

namespace console {

class VtInput {
 public:
  // `quit_char`: the byte that breaks, -1 for none.
  void Configure(const InputCharset& charset, int quit_char);

  // The next key of the bytes received; nothing when more bytes are needed. Sets
  // `break_marked` when the key is the quit character.
  std::optional<Key> Next(bool& break_marked);
  // How long the device may wait for bytes before Quiet is due, in milliseconds; -1: as long
  // as it takes.
  int WaitLimitMs() const;
  // The wait ended without a byte.
  void Quiet();

  // Where the device reads bytes into, and how many it read there.
  std::span<std::uint8_t> Buffer() { return bytes_; }
  // The most bytes a read may take now without taking any of what follows the key begun:
  // one, since any byte may show that the key has ended (a malformed character, a sequence
  // cut short). A well-formed key takes none of what follows it, a malformed one at most
  // the byte that ended it; what follows stays where it was, for whoever reads next.
  static constexpr std::size_t ReadLimit() { return 1; }
  void Received(std::size_t count);
  // Forgets every byte and key not taken yet.
  void Drop();

 private:
  using Clock = std::chrono::steady_clock;

  KeyDecoder decoder_;
  int quit_char_ = -1;
  std::array<std::uint8_t, 256> bytes_{};
  std::size_t position_ = 0;
  std::size_t size_ = 0;
  Clock::time_point last_byte_{};
};

}  // namespace console
