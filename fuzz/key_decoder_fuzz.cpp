// The key decoder fed arbitrary bytes, with quiet gaps at arbitrary points.
//
// Input: bytes to decode; 0xFF followed by a byte g is a pause instead: g < 0x80 a short
// one (below the Esc gap), otherwise one that lets every gap expire.
//
// Properties: whatever was fed comes out once the input falls quiet (nothing held); no more
// keys than bytes; short pauses change nothing (the keys do not depend on how the bytes
// were split into reads); no byte inside a CSI sequence comes out as a character.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "vt/key_decoder.h"

using console::Key;
using console::KeyDecoder;
using std::chrono::milliseconds;

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

struct Result {
  std::vector<Key> keys;
  std::size_t bytes = 0;
};

// `honour_short` false: short pauses are left out, as if the bytes came in one read.
Result Decode(const std::uint8_t* data, std::size_t size, bool honour_short) {
  KeyDecoder decoder;
  Result result;
  // An independent look at CSI: after ESC [ with no expired gap, bytes 0x20-0x3F are inside,
  // and so is the first byte 0x40-0x7E, its end. "$" ends one too (rxvt's shifted keys).
  enum { kOutside, kAfterEsc, kInCsi } csi = kOutside;
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == 0xFF && i + 1 < size) {
      const bool long_pause = data[++i] >= 0x80;
      if (long_pause) {
        decoder.Timeout(KeyDecoder::kSequenceGap);
        csi = kOutside;
      } else if (honour_short) {
        decoder.Timeout(KeyDecoder::kEscGap - milliseconds(1));
      }
    } else {
      const std::uint8_t byte = data[i];
      ++result.bytes;
      bool inside = false;
      if (csi == kInCsi && byte >= 0x20 && byte <= 0x7E) {
        inside = true;
        if (byte >= 0x40 || byte == '$') csi = kOutside;
      } else if (csi == kAfterEsc && byte == '[') {
        inside = true;
        csi = kInCsi;
      } else {
        csi = byte == 0x1B ? kAfterEsc : kOutside;
      }
      decoder.Add(byte);
      while (const auto key = decoder.Pop()) {
        if (inside) Check(key->extended || key->code < 0x20);
        result.keys.push_back(*key);
      }
    }
    while (const auto key = decoder.Pop())
      result.keys.push_back(*key);
  }
  decoder.Timeout(KeyDecoder::kSequenceGap);
  while (const auto key = decoder.Pop())
    result.keys.push_back(*key);
  Check(!decoder.Gap().has_value());
  return result;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const Result paused = Decode(data, size, true);
  const Result whole = Decode(data, size, false);
  Check(paused.keys.size() <= paused.bytes);
  Check(paused.keys == whole.keys);
  return 0;
}
