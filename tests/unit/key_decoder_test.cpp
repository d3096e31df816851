#include "vt/key_decoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "posix_terminal/terminal_locale.h"
#include "test_support.h"
#include "vt/terminal_charset.h"
#include "vt/vt_input.h"

namespace {

using console::Key;
using console::KeyDecoder;
using std::chrono::milliseconds;

constexpr Key kX = Key::Extended();

std::vector<Key> PopAll(KeyDecoder& decoder) {
  std::vector<Key> keys;
  while (const auto key = decoder.Pop())
    keys.push_back(*key);
  return keys;
}

// Feeds the bytes one by one, taking the keys as they come, as the device does.
std::vector<Key> Push(KeyDecoder& decoder, const std::string& bytes) {
  std::vector<Key> keys;
  for (char c : bytes) {
    decoder.Add(static_cast<std::uint8_t>(c));
    for (const Key& key : PopAll(decoder))
      keys.push_back(key);
  }
  return keys;
}

// The keys of the bytes fed in two reads cut at `cut` (one read when it is their size), with a
// pause just short of the lone-Esc gap between them: those out by the last byte, and those only the
// quiet after it gives (a lone Esc, Alt+Esc, a sequence cut short).
struct Decoded {
  std::vector<Key> by_last_byte;
  std::vector<Key> by_quiet;
  std::vector<Key> All() const {
    std::vector<Key> keys = by_last_byte;
    keys.insert(keys.end(), by_quiet.begin(), by_quiet.end());
    return keys;
  }
};

Decoded DecodeSplit(const std::string& bytes, std::size_t cut,
                    const console::InputCharset& charset = {}) {
  KeyDecoder decoder(charset);
  Decoded out;
  out.by_last_byte = Push(decoder, bytes.substr(0, cut));
  if (cut < bytes.size()) {
    decoder.Timeout(KeyDecoder::kEscGap - milliseconds(1));
    for (const Key& key : Push(decoder, bytes.substr(cut)))
      out.by_last_byte.push_back(key);
  }
  decoder.Timeout(KeyDecoder::kSequenceGap);
  out.by_quiet = PopAll(decoder);
  EXPECT_FALSE(decoder.Gap().has_value()) << "bytes still held";
  return out;
}

// Feeds the bytes in one read, then lets the input fall quiet for good.
std::vector<Key> Decode(const std::string& bytes, const console::InputCharset& charset = {}) {
  return DecodeSplit(bytes, bytes.size(), charset).All();
}

TEST(KeyDecoder, NeedsMoreThenGivesOneKey) {
  KeyDecoder decoder;
  EXPECT_TRUE(Push(decoder, "\033O").empty());
  EXPECT_EQ(decoder.Gap(), KeyDecoder::kSequenceGap);
  EXPECT_EQ(Push(decoder, "C"), std::vector<Key>{kX});
  EXPECT_FALSE(decoder.Gap().has_value());
}

TEST(KeyDecoder, ALoneEscWaitsForItsGap) {
  KeyDecoder decoder;
  EXPECT_TRUE(Push(decoder, "\033").empty());
  EXPECT_EQ(decoder.Gap(), KeyDecoder::kEscGap);
  decoder.Timeout(KeyDecoder::kEscGap - milliseconds(1));
  EXPECT_TRUE(PopAll(decoder).empty());
  decoder.Timeout(KeyDecoder::kEscGap);
  EXPECT_EQ(PopAll(decoder), std::vector<Key>{Key::Byte(27)});
}

TEST(KeyDecoder, AnUnfinishedSequenceIsOneKeyAfterTheLongGap) {
  KeyDecoder decoder;
  Push(decoder, "\033[1;");
  decoder.Timeout(KeyDecoder::kSequenceGap - milliseconds(1));
  EXPECT_TRUE(PopAll(decoder).empty());
  decoder.Timeout(KeyDecoder::kSequenceGap);
  EXPECT_EQ(PopAll(decoder), std::vector<Key>{kX});
  EXPECT_EQ(Push(decoder, "5"), std::vector<Key>{Key::Byte('5')});
}

struct SequenceCase {
  const char* name;
  std::string bytes;
  // Only the quiet after the bytes ends the key: nothing tells it from the start of a longer
  // one. Every other key is complete at its last byte, without waiting.
  bool ended_by_quiet = false;
};

void PrintTo(const SequenceCase& c, std::ostream* out) {
  *out << c.name;
}

class Sequences : public ::testing::TestWithParam<SequenceCase> {};

// Whole, and split in two at every byte with a short pause between the reads.
TEST_P(Sequences, AreOneExtendedKeyHoweverSplit) {
  const SequenceCase& c = GetParam();
  const std::vector<Key> one{kX};
  for (std::size_t split = 1; split <= c.bytes.size(); ++split) {
    const Decoded keys = DecodeSplit(c.bytes, split);
    EXPECT_EQ(keys.All(), one) << "split at " << split;
    EXPECT_EQ(keys.by_last_byte, c.ended_by_quiet ? std::vector<Key>{} : one)
        << "split at " << split;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Terminals, Sequences,
    ::testing::Values(
        SequenceCase{"XtermUp", "\033[A"}, SequenceCase{"XtermAppUp", "\033OA"},
        SequenceCase{"XtermF1", "\033OP"}, SequenceCase{"XtermF5", "\033[15~"},
        SequenceCase{"XtermCtrlShiftF5", "\033[15;6~"}, SequenceCase{"XtermCtrlAltUp", "\033[1;7A"},
        SequenceCase{"AppKeypadPlus", "\033Ok"}, SequenceCase{"LinuxF1", "\033[[A"},
        SequenceCase{"LinuxF5", "\033[[E"}, SequenceCase{"RxvtShiftF12", "\033[24$"},
        SequenceCase{"RxvtCtrlF1", "\033[11^"}, SequenceCase{"RxvtCtrlShiftF1", "\033[11@"},
        SequenceCase{"TmuxHome", "\033[1~"}, SequenceCase{"ShiftTab", "\033[Z"},
        SequenceCase{"AltUpAsEscEsc", "\033\033[A"}, SequenceCase{"AltAppUpAsEscEsc", "\033\033OA"},
        SequenceCase{"AltLinuxF1", "\033\033[[A"}, SequenceCase{"AltA", "\033a"},
        SequenceCase{"AltBackspace", "\033\x7f"}, SequenceCase{"AltEnter", "\033\r"},
        SequenceCase{"AltEsc", "\033\033", true}, SequenceCase{"AltCyrillic", "\033\xd0\xb4"},
        SequenceCase{"KittyEsc", "\033[27u"}, SequenceCase{"KittyCtrlC", "\033[99;5u"},
        SequenceCase{"KittyPause", "\033[57362;5u"},
        SequenceCase{"PrivateParameters", "\033[?1;2c"},
        SequenceCase{"AltCyrillicEr", "\033\xd1\x80"},  // a continuation byte of 0x80
        // Cut short: the bytes that came, however long the rest is in coming.
        SequenceCase{"CutShortSs3", "\033O", true}, SequenceCase{"CutShortLinux", "\033[[", true},
        SequenceCase{"CutShortAltCyrillic", "\033\xd1", true},
        SequenceCase{"CutShortAltUp", "\033\033[", true}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(KeyDecoder, CharactersAndControlBytes) {
  const struct {
    std::string bytes;
    std::vector<Key> keys;
  } cases[] = {
      {"a5 ", {Key::Byte('a'), Key::Byte('5'), Key::Byte(' ')}},
      {"\r\x7f\b\x13\x03\x1c\t",
       {Key::Byte(13), Key::Byte(127), Key::Byte(8), Key::Byte(19), Key::Byte(3), Key::Byte(28),
        Key::Byte(9)}},
      {"\xd0\x90\xd1\x8f\xd1\x91", {Key::Byte(0x80), Key::Byte(0xEF), Key::Byte(0xF1)}},  // А я ё
      // р п: the lowest and the highest continuation byte
      {"\xd1\x80\xd0\xbf", {Key::Byte(0xE0), Key::Byte(0xAF)}},
      {"\xe2\x95\x90", {Key::Byte(0xCD)}},  // a box-drawing character the code page holds
      {"\xe2\x82\xac\xc3\xa1", {kX, kX}},   // € and á it lacks
      {"\xe2\x98\xba", {kX}},               // the glyph of byte 1 is no key for Ctrl+A
      {"\xc2\x9b", {kX}},                   // a C1 control as UTF-8
      // A broken character, then what broke it: two keys from one byte, after a key.
      {"5\xc3(", {Key::Byte('5'), kX, Key::Byte('(')}},
      {"\x80\xbf", {kX, kX}},                          // stray continuation bytes
      {"\xc0\xaf\xed\xa0\x80", {kX, kX, kX, kX, kX}},  // overlong form, surrogate
      {"\xf0\x9f\x98\x80", {kX}},                      // outside the code page's plane
      // Overlong forms of р and Ё: every byte a key of its own, never the letter.
      {"\xe0\x91\x80", {kX, kX, kX}},
      {"\xf0\x80\x90\x81", {kX, kX, kX, kX}},
      // Ё with bits of plane 4 above it (U+40401): a character the code page lacks.
      {"\xf1\x80\x90\x81", {kX}},
      // The first and last character of each range a lead byte narrows: one key each.
      {"\xe0\xa0\x80\xed\x9f\xbf\xf0\x90\x80\x80\xf4\x8f\xbf\xbf", {kX, kX, kX, kX}},
      // A character broken at a byte its lead narrows, then the letters at both ends of
      // both continuation ranges (а п р я): each still a letter.
      {"\xed\xa0\xd0\xb0\xd0\xbf", {kX, kX, Key::Byte(0xA0), Key::Byte(0xAF)}},
      {"\xf4\x90\xd0\xb0\xd0\xbf", {kX, kX, Key::Byte(0xA0), Key::Byte(0xAF)}},
      {"\xe0\x9f\xd1\x80\xd1\x8f", {kX, kX, Key::Byte(0xE0), Key::Byte(0xEF)}},
      {"\xf0\x8f\xd1\x80\xd1\x8f", {kX, kX, Key::Byte(0xE0), Key::Byte(0xEF)}},
      {"\033[1\r", {kX, Key::Byte(13)}},  // a control byte ends a sequence
      // ESC [ [ takes one printable byte; a control byte (Enter, the Ctrl+_ a terminal may
      // have as its quit character) or Delete is a key of its own.
      {"\033[[\r", {kX, Key::Byte(13)}},
      {"\033[[\x1f", {kX, Key::Byte(0x1F)}},
      {"\033[[\x7f", {kX, Key::Byte(127)}},
      {"\033[[ x", {kX, Key::Byte('x')}},
      {"\033[[~x", {kX, Key::Byte('x')}},
      {"\033[1[x", {kX, Key::Byte('x')}},  // "[" later in a CSI is its final byte
      {"\033[1\033[A", {kX, kX}},
      {"\033\033x", {kX, Key::Byte('x')}},
      // rxvt's "$" ends a sequence (its shifted keys); what follows is keys of its own.
      {"\033[24$[A", {kX, Key::Byte('['), Key::Byte('A')}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Decode(c.bytes), c.keys) << "bytes: " << c.bytes;
  }
}

// However long, a sequence is one key that comes with its final byte, or after the long gap
// when it stops short; nothing of it comes out as a character.
TEST(KeyDecoder, ALongSequenceIsOneKeyEndingAtItsFinalByte) {
  std::string long_sequence = "\033[";
  for (int i = 0; i < 1000; ++i)
    long_sequence += "1;";
  long_sequence += "1~";
  KeyDecoder decoder;
  for (std::size_t i = 0; i + 1 < long_sequence.size(); ++i) {
    decoder.Add(static_cast<std::uint8_t>(long_sequence[i]));
    ASSERT_TRUE(PopAll(decoder).empty()) << "a key before the final byte, at byte " << i + 1;
  }
  EXPECT_EQ(Push(decoder, "~x"), (std::vector<Key>{kX, Key::Byte('x')}));

  const std::string cut_short = long_sequence.substr(0, 100);
  EXPECT_EQ(Decode(cut_short), std::vector<Key>{kX});
  EXPECT_EQ(Decode(cut_short + "\r"), (std::vector<Key>{kX, Key::Byte(13)}));
  // rxvt's "$" ends it too, and what follows is a key of its own.
  EXPECT_EQ(Decode(cut_short + "$x"), (std::vector<Key>{kX, Key::Byte('x')}));
}

// Read in pieces of what the decoder says it still needs, no piece reaches past a key's end:
// the byte after the last key read is never taken.
TEST_P(Sequences, AReadOfWhatTheKeyNeedsStopsAtItsEnd) {
  const std::string& bytes = GetParam().bytes;
  KeyDecoder decoder;
  for (std::size_t at = 0; at < bytes.size();) {
    const std::size_t piece = decoder.Needed();
    ASSERT_GE(piece, 1U);
    ASSERT_LE(at + piece, bytes.size()) << "a read of " << piece << " at " << at;
    for (const char c : bytes.substr(at, piece))
      decoder.Add(static_cast<std::uint8_t>(c));
    at += piece;
  }
}

TEST(KeyDecoder, ACharacterIsReadInOnePieceAfterItsFirstByte) {
  for (const std::string character : {"\xd0\xb4", "\xe2\x95\x90", "\xf0\x9f\x98\x80"}) {
    KeyDecoder decoder;
    EXPECT_EQ(decoder.Needed(), 1U);
    decoder.Add(static_cast<std::uint8_t>(character[0]));
    EXPECT_EQ(decoder.Needed(), character.size() - 1) << character;
  }
}

TEST(KeyDecoder, ResetForgetsHeldBytes) {
  KeyDecoder decoder;
  // A key decoded but not taken yet, and a sequence begun.
  for (const char c : std::string("a\033[1"))
    decoder.Add(static_cast<std::uint8_t>(c));
  decoder.Reset();
  EXPECT_TRUE(PopAll(decoder).empty());
  EXPECT_EQ(Push(decoder, "A"), std::vector<Key>{Key::Byte('A')});
}

TEST(KeyDecoder, EightBitCharsetThroughItsTable) {
  if (!testing_support::HaveCharsetConversions()) {
    GTEST_SKIP() << "the C library here converts no other character set (no conversion modules)";
  }
  const console::TerminalCharset koi8 = console::CharsetFor("KOI8-R");
  ASSERT_FALSE(koi8.input.utf8);
  // KOI8-R: 0xC4 is д, 0xF1 is Я; 0x80 is a box-drawing character code page 866 also has.
  EXPECT_EQ(Decode("\xc4\xf1\x80", koi8.input),
            (std::vector<Key>{Key::Byte(0xA4), Key::Byte(0x9F), Key::Byte(0xC4)}));
  // Alt+д is whole at its byte, and the ё (0xA3) typed next is a key of its own.
  EXPECT_EQ(DecodeSplit("\033\xc4\xa3", 3, koi8.input).by_last_byte,
            (std::vector<Key>{kX, Key::Byte(0xF1)}));
  const console::TerminalCharset cp866 = console::CharsetFor("CP866");
  EXPECT_EQ(Decode("\x80\xff", cp866.input), (std::vector<Key>{Key::Byte(0x80), Key::Byte(0xFF)}));
}

// The device's side of the decoder: bytes as they come from reads, on the real clock, the
// keys taken after each read as the device takes them.
class VtInputTest : public ::testing::Test {
 protected:
  void Receive(const std::string& bytes) {
    std::copy(bytes.begin(), bytes.end(), input_.Buffer().begin());
    input_.Received(bytes.size());
  }
  std::vector<Key> Keys() {
    std::vector<Key> keys;
    while (const auto key = input_.Next(break_marked_))
      keys.push_back(*key);
    return keys;
  }
  console::VtInput input_;
  bool break_marked_ = false;
};

// An arrow key whose bytes come in reads apart: each gap runs from the last byte that came,
// so neither the wait cut short after the Esc nor the quiet after "[" gives up on it.
TEST_F(VtInputTest, TheGapsRunFromTheLastByte) {
  input_.Configure({}, -1);
  Receive("\033");
  EXPECT_TRUE(Keys().empty());
  const int limit = input_.WaitLimitMs();
  EXPECT_GT(limit, 0);
  EXPECT_LE(limit, KeyDecoder::kEscGap.count() + 1);
  input_.Quiet();  // a wait that a signal ended at once
  EXPECT_TRUE(Keys().empty()) << "the Esc gap had not passed";
  std::this_thread::sleep_for(milliseconds(5));
  Receive("[");
  EXPECT_TRUE(Keys().empty());
  std::this_thread::sleep_for(KeyDecoder::kEscGap + milliseconds(5));
  EXPECT_GT(input_.WaitLimitMs(), (KeyDecoder::kSequenceGap - KeyDecoder::kEscGap * 4).count());
  input_.Quiet();
  EXPECT_TRUE(Keys().empty()) << "the sequence gap had not passed";
  Receive("A");
  EXPECT_EQ(Keys(), std::vector<Key>{kX});
  EXPECT_EQ(input_.WaitLimitMs(), -1);
}

// The quit character is the break key, also where it cuts a sequence short.
TEST_F(VtInputTest, TheQuitCharacterAfterASequenceBegunIsTheBreak) {
  input_.Configure({}, 0x1F);
  Receive("\033[[\x1f");
  EXPECT_EQ(Keys(), (std::vector<Key>{kX, kX}));
  EXPECT_TRUE(break_marked_);
}

// What real terminals sent for real key presses: every row decodes to the one key it names.
TEST(KeyVectors, EveryRecordedKeyPressIsOneKey) {
  std::ifstream file(KEY_VECTORS_PATH);
  ASSERT_TRUE(file) << KEY_VECTORS_PATH;
  std::string line;
  std::getline(file, line);  // the header
  int rows = 0;
  while (std::getline(file, line)) {
    std::vector<std::string> fields;
    std::stringstream split(line);
    for (std::string field; std::getline(split, field, '\t');)
      fields.push_back(field);
    if (fields.size() < 4 || fields[3].empty()) continue;  // that terminal sent nothing
    std::string bytes;
    std::stringstream hex(fields[3]);
    for (unsigned value = 0; hex >> std::hex >> value;)
      bytes += static_cast<char>(value);
    const std::string& name = fields[2];

    Key expected = kX;
    if (bytes.size() == 1 && static_cast<unsigned char>(bytes[0]) < 0x80) {
      expected = Key::Byte(static_cast<std::uint8_t>(bytes[0]));  // Enter, Tab, Ctrl+C, Esc...
    } else if (name == "Cyrillic_a") {
      expected = Key::Byte(0xA0);
    } else if (name == "Cyrillic_YA") {  // unshifted: the terminals sent the small letter
      expected = Key::Byte(0xEF);
    } else if (name == "Cyrillic_io") {
      expected = Key::Byte(0xF1);
    }
    const std::string where = fields[0] + " " + fields[1] + " " + name;
    // Only the quiet after it tells Esc and Alt+Esc from the start of a longer key.
    const bool ended_by_quiet = bytes == "\033" || bytes == "\033\033";
    for (std::size_t cut = 1; cut <= bytes.size(); ++cut) {
      const Decoded keys = DecodeSplit(bytes, cut);
      EXPECT_EQ(keys.All(), std::vector<Key>{expected}) << where << " split at " << cut;
      EXPECT_EQ(keys.by_quiet.size(), ended_by_quiet ? 1U : 0U) << where << " split at " << cut;
    }
    ++rows;
  }
  EXPECT_GT(rows, 800);
}

}  // namespace
