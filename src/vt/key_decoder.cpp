/*
 * Sorts terminal bytes into keys with a small state machine. Add passes each byte to Ground,
 * InCharacter or InSequence by the current state, and finished keys wait in a ring until Pop takes
 * them. Since a lone Esc and the start of a sequence look alike, the caller must also report
 * silence: Gap says how long to wait, and Timeout then closes whatever is open.
 */
#include "vt/key_decoder.h"

#include "console/cp866.h"
#include "console/utf8.h"

namespace console {
namespace {

constexpr std::uint8_t kEsc = 0x1B;

bool IsFinal(std::uint8_t byte) {
  return byte >= 0x40 && byte <= 0x7E;
}
bool IsParameterOrIntermediate(std::uint8_t byte) {
  return byte >= 0x20 && byte <= 0x3F;
}

}  // namespace

void KeyDecoder::Add(std::uint8_t byte) {
  switch (state_) {
    case State::kGround:
      Ground(byte);
      return;
    case State::kCharacter:
    case State::kAltCharacter:
      InCharacter(byte);
      return;
    default:
      InSequence(byte);
      return;
  }
}

void KeyDecoder::Ground(std::uint8_t byte) {
  if (byte == kEsc) {
    state_ = State::kEscape;
    sequence_length_ = 1;
    return;
  }
  if (byte < 0x80) {
    Emit(Key::Byte(byte));
    return;
  }
  if (!charset_.utf8) {
    const std::uint8_t mapped = charset_.upper[byte - 0x80U];
    Emit(mapped != 0 ? Key::Byte(mapped) : Key::Extended());
    return;
  }
  StartCharacter(byte, State::kCharacter);
}

// UTF-8 narrows the second byte after some leads (0xE0 allows only 0xA0 to 0xBF), so the first
// bounds come from the lead; InCharacter widens them for the bytes that follow.
void KeyDecoder::StartCharacter(std::uint8_t lead, State state) {
  const utf8::Lead begun = utf8::LeadOf(lead);
  if (begun.length < 2) {
    EndSequence();  // a stray continuation byte or a lead that UTF-8 never uses
    return;
  }
  continuation_left_ = static_cast<int>(begun.length) - 1;
  code_point_ = begun.bits;
  lower_bound_ = begun.second_low;
  upper_bound_ = begun.second_high;
  state_ = state;
}

void KeyDecoder::InCharacter(std::uint8_t byte) {
  if (byte < lower_bound_ || byte > upper_bound_) {
    Abandon(byte);
    return;
  }
  lower_bound_ = utf8::kContinuationLow;
  upper_bound_ = utf8::kContinuationHigh;
  code_point_ = utf8::WithContinuation(code_point_, byte);
  if (--continuation_left_ > 0) return;
  // Alt with a character is one extended key, whichever character it was.
  if (state_ == State::kAltCharacter) {
    EndSequence();
    return;
  }
  state_ = State::kGround;
  const int mapped = Cp866UpperByteFor(code_point_);
  Emit(mapped >= 0 ? Key::Byte(static_cast<std::uint8_t>(mapped)) : Key::Extended());
}

void KeyDecoder::InSequence(std::uint8_t byte) {
  // Counted before the switch, so that csi_start_ is the position of the "[" itself: 2 in ESC [, 3
  // in ESC ESC [.
  ++sequence_length_;
  switch (state_) {
    case State::kEscape:
      if (StartCsiOrSs3(byte)) return;
      if (byte == kEsc) {
        state_ = State::kEscapeEscape;
      } else if (byte >= 0x80 && charset_.utf8) {
        StartCharacter(byte, State::kAltCharacter);
      } else {
        EndSequence();  // Alt with a key
      }
      return;
    case State::kEscapeEscape:
      if (!StartCsiOrSs3(byte)) Abandon(byte);  // Alt+Esc, then a key of its own
      return;
    case State::kLinux:
      if (byte >= 0x20 && byte <= 0x7E) {
        EndSequence();
      } else {
        Abandon(byte);
      }
      return;
    case State::kCsi:
    case State::kSs3:
      // Only a "[" right after the first one opens the Linux form; later in a CSI it is a final
      // byte like others. "$" also lies in the parameter range, so it is tested before that range,
      // or ESC [ 2 4 $ would stay open until the gap ran out.
      if (state_ == State::kCsi && byte == '[' && sequence_length_ == csi_start_ + 1) {
        state_ = State::kLinux;
      } else if (IsFinal(byte) || (state_ == State::kCsi && byte == '$')) {
        EndSequence();
      } else if (!IsParameterOrIntermediate(byte)) {
        Abandon(byte);
      }
      return;
    default:
      return;
  }
}

bool KeyDecoder::StartCsiOrSs3(std::uint8_t byte) {
  if (byte == '[') {
    state_ = State::kCsi;
    csi_start_ = sequence_length_;
    return true;
  }
  if (byte == 'O') {
    state_ = State::kSs3;
    return true;
  }
  return false;
}

// Does nothing in the ground state, which has no gap. ESC ESC left alone comes out as one extended
// key, not as two Esc bytes.
void KeyDecoder::Timeout(std::chrono::milliseconds idle) {
  const auto gap = Gap();
  if (!gap || idle < *gap) return;
  switch (state_) {
    case State::kEscape:
      Emit(Key::Byte(kEsc));
      break;
    default:
      Emit(Key::Extended());
      break;
  }
  state_ = State::kGround;
}

std::optional<std::chrono::milliseconds> KeyDecoder::Gap() const {
  switch (state_) {
    case State::kGround:
      return std::nullopt;
    case State::kEscape:
    case State::kEscapeEscape:
      return kEscGap;
    default:
      return kSequenceGap;
  }
}

// After a three-byte lead this is 2. The length of an escape sequence cannot be foreseen, so there
// it is 1.
std::size_t KeyDecoder::Needed() const {
  const bool in_character = state_ == State::kCharacter || state_ == State::kAltCharacter;
  return in_character ? static_cast<std::size_t>(continuation_left_) : 1;
}

std::optional<Key> KeyDecoder::Pop() {
  if (queue_size_ == 0) return std::nullopt;
  const Key key = queue_[queue_head_];
  queue_head_ = (queue_head_ + 1) % queue_.size();
  --queue_size_;
  return key;
}

// The head may stay where it is, as Emit counts from it; the sequence fields are set anew when a
// sequence or character begins.
void KeyDecoder::Reset() {
  state_ = State::kGround;
  queue_size_ = 0;
}

void KeyDecoder::Emit(Key key) {
  // One byte yields two keys at the most; the queue only fills if nobody pops.
  if (queue_size_ == queue_.size()) return;
  // With the head at 3 and two keys waiting, the next goes into slot 1.
  queue_[(queue_head_ + queue_size_) % queue_.size()] = key;
  ++queue_size_;
}

void KeyDecoder::EndSequence() {
  Emit(Key::Extended());
  state_ = State::kGround;
}

// The order matters: the broken key is queued and the state is ground again before the byte is
// read afresh. An Enter inside a CSI thus gives an extended key, then Enter, and an Esc there
// starts a new sequence.
void KeyDecoder::Abandon(std::uint8_t byte) {
  EndSequence();
  Ground(byte);
}

}  // namespace console
