// Turns the bytes a terminal sends into key presses: a pure push machine, fed bytes with
// Add() and told with Timeout() how long the input has been quiet. It never reads.
//
// What comes out:
//   - a byte below 0x80 other than Esc: that byte (Enter 13, Backspace 127 or 8, Ctrl+S 19);
//   - a character the code page holds (UTF-8, or an 8-bit character set through a table):
//     its code page 866 byte; a character it lacks, or a malformed one: one extended key;
//   - every escape sequence, whole: one extended key. The forms known are
//       CSI    ESC [ {0x20-0x3F} final 0x40-0x7E, or "$" (rxvt: ESC [ 2 4 $), CSI ... u too
//       SS3    ESC O {0x20-0x3F} final 0x40-0x7E (application mode keys)
//       Linux  ESC [ [ and one byte (the console's F1-F5)
//       Alt    ESC and one byte, or one character (Alt+key)
//       ESC ESC followed by a CSI or SS3 (Alt with a function key), or alone (Alt+Esc)
//   - Esc alone, when nothing follows within kEscGap: the byte 27.
// A sequence is one extended key however long it runs: it ends at its final byte, at a byte
// that cannot be inside it, or when the input stays quiet for kSequenceGap in its middle.
// Nothing of it is held (the decoder keeps its state, never the bytes), and no byte of a
// sequence ever comes out as a character.
#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "console/key.h"

namespace console {

// How the terminal's bytes from 0x80 up are read.
struct InputCharset {
  bool utf8 = true;
  // For an 8-bit character set: the code page 866 byte of each byte 0x80-0xFF, 0 for none.
  std::array<std::uint8_t, 128> upper{};
};

class KeyDecoder {
 public:
  // A lone Esc is told from the start of a sequence by this gap. Terminals send a sequence
  // in one write, and even over a network its bytes travel together, so 25 ms is far beyond
  // the spread within one sequence, yet below what a user feels as delay after Esc.
  static constexpr std::chrono::milliseconds kEscGap{25};
  // A sequence begun but not finished after this long is given up as one key.
  static constexpr std::chrono::milliseconds kSequenceGap{500};

  explicit KeyDecoder(const InputCharset& charset = {}) : charset_(charset) {}

  // One byte; take the keys it made with Pop() before the next (a byte makes two at most).
  void Add(std::uint8_t byte);
  // The input has been quiet for `idle` since the last byte.
  void Timeout(std::chrono::milliseconds idle);
  std::optional<Key> Pop();
  // How many more bytes the key begun takes for certain (at least 1): a reader that reads
  // no more than this never takes a byte of the key after it.
  std::size_t Needed() const;

  // How long a quiet input may last before Timeout() decides something; nothing when no
  // bytes are held.
  std::optional<std::chrono::milliseconds> Gap() const;
  // Forgets held bytes and waiting keys.
  void Reset();

 private:
  enum class State : std::uint8_t {
    kGround,
    kEscape,        // ESC
    kEscapeEscape,  // ESC ESC
    kCsi,           // ESC [ ...
    kLinux,         // ESC [ [
    kSs3,           // ESC O ...
    kCharacter,     // inside a UTF-8 character
    kAltCharacter,  // ESC, then inside a UTF-8 character
  };

  void Ground(std::uint8_t byte);
  void InSequence(std::uint8_t byte);
  // After ESC (or ESC ESC): "[" begins a CSI, "O" an SS3.
  bool StartCsiOrSs3(std::uint8_t byte);
  void InCharacter(std::uint8_t byte);
  void StartCharacter(std::uint8_t lead, State state);
  void Emit(Key key);
  void EndSequence();  // one extended key, back to ground
  void Abandon(std::uint8_t byte);

  InputCharset charset_;
  State state_ = State::kGround;
  std::size_t sequence_length_ = 0;
  std::size_t csi_start_ = 0;  // the length when the CSI began
  // The UTF-8 character being read.
  char32_t code_point_ = 0;
  int continuation_left_ = 0;
  std::uint8_t lower_bound_ = 0;  // the range of the next continuation byte
  std::uint8_t upper_bound_ = 0;
  std::array<Key, 4> queue_{};
  std::size_t queue_head_ = 0;
  std::size_t queue_size_ = 0;
};

}  // namespace console
