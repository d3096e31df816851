#include "vt/terminal_charset.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <cstdlib>
#include <string>

#include "console/utf8.h"
#include "posix_terminal/terminal_locale.h"
#include "test_support.h"

namespace {

using console::CharsetFor;
using console::TerminalCharset;

std::string Shown(const TerminalCharset& charset, std::uint8_t byte) {
  const console::GlyphBytes& g = charset.glyphs[byte];
  return std::string(g.bytes.data(), g.size);
}

// The C library's own table for the upper half, as an independent check of ours.
std::string LibraryUtf8(std::uint8_t byte) {
  iconv_t cd = iconv_open("UTF-8", "CP866");
  char in = static_cast<char>(byte);
  char out[8];
  char* in_ptr = &in;
  char* out_ptr = out;
  std::size_t in_left = 1;
  std::size_t out_left = sizeof out;
  iconv(cd, &in_ptr, &in_left, &out_ptr, &out_left);
  iconv_close(cd);
  return std::string(out, sizeof out - out_left);
}

// The first and last character of each length, as bytes and back; a character cut short or
// continued with a byte its lead does not allow is none.
TEST(Utf8, EachLengthAtItsEdges) {
  const struct {
    char32_t code_point;
    std::string bytes;
  } cases[] = {
      {0x7F, "\x7f"},
      {0x80, "\xc2\x80"},
      {0x7FF, "\xdf\xbf"},
      {0x800, "\xe0\xa0\x80"},
      {0xD7FF, "\xed\x9f\xbf"},
      {0xFFFF, "\xef\xbf\xbf"},
      {0x10000, "\xf0\x90\x80\x80"},
      {0x40401, "\xf1\x80\x90\x81"},
      {0x10FFFF, "\xf4\x8f\xbf\xbf"},
  };
  for (const auto& c : cases) {
    const utf8::Encoded encoded = utf8::Encode(c.code_point);
    EXPECT_EQ(std::string(encoded.bytes.data(), encoded.size), c.bytes) << c.bytes;
    const utf8::Decoded decoded = utf8::Decode(c.bytes + "x");
    EXPECT_EQ(decoded.code_point, c.code_point) << c.bytes;
    EXPECT_EQ(decoded.length, c.bytes.size()) << c.bytes;
    if (c.bytes.size() > 1) {
      EXPECT_EQ(utf8::Decode(c.bytes.substr(0, c.bytes.size() - 1)).length, 0U) << c.bytes;
      std::string broken = c.bytes;
      broken.back() = 'x';
      EXPECT_EQ(utf8::Decode(broken).length, 0U) << c.bytes;
    }
  }
}

TEST(TerminalCharset, Utf8ShowsThePcGlyphOfEveryByte) {
  if (!testing_support::HaveCharsetConversions()) {
    GTEST_SKIP() << "the C library here converts no other character set (no conversion modules)";
  }
  for (const char* name : {"UTF-8", "utf8", "ANSI_X3.4-1968"}) {  // C/POSIX is taken as UTF-8
    const TerminalCharset utf8 = CharsetFor(name);
    EXPECT_EQ(utf8.kind, TerminalCharset::Kind::kUtf8) << name;
    for (int b = 0x80; b <= 0xFF; ++b) {
      EXPECT_EQ(Shown(utf8, static_cast<std::uint8_t>(b)),
                LibraryUtf8(static_cast<std::uint8_t>(b)))
          << b;
    }
    EXPECT_EQ(Shown(utf8, 1), "\u263A");
    EXPECT_EQ(Shown(utf8, 0x1B), "\u2190");  // Esc shows as an arrow, never as Esc
    EXPECT_EQ(Shown(utf8, 0x7F), "\u2302");
    EXPECT_EQ(Shown(utf8, 'A'), "A");
  }
}

TEST(TerminalCharset, LayoutBytesStayThemselves) {
  for (const char* name : {"UTF-8", "CP866", "KOI8-R", "ISO-8859-1"}) {
    const TerminalCharset charset = CharsetFor(name);
    for (const std::uint8_t b :
         {std::uint8_t{7}, std::uint8_t{8}, std::uint8_t{10}, std::uint8_t{13}}) {
      EXPECT_EQ(Shown(charset, b), std::string(1, static_cast<char>(b))) << name;
    }
  }
}

TEST(TerminalCharset, NoRawControlOrC1ByteOutsideUtf8) {
  if (!testing_support::HaveCharsetConversions()) {
    GTEST_SKIP() << "the C library here converts no other character set (no conversion modules)";
  }
  for (const char* name : {"CP866", "KOI8-R", "ISO-8859-1", "CP1251"}) {
    const TerminalCharset charset = CharsetFor(name);
    for (int b = 0; b < 256; ++b) {
      if (b == 7 || b == 8 || b == 10 || b == 13) continue;
      const bool cp866_capital = charset.kind == TerminalCharset::Kind::kCp866 && b >= 0x80;
      for (char c : Shown(charset, static_cast<std::uint8_t>(b))) {
        const auto u = static_cast<unsigned char>(c);
        EXPECT_FALSE(u < 0x20 || u == 0x7F || (u >= 0x80 && u <= 0x9F && !cp866_capital))
            << name << " byte " << b;
      }
    }
  }
}

TEST(TerminalCharset, EightBitCodesets) {
  if (!testing_support::HaveCharsetConversions()) {
    GTEST_SKIP() << "the C library here converts no other character set (no conversion modules)";
  }
  const TerminalCharset cp866 = CharsetFor("IBM866");
  EXPECT_EQ(cp866.kind, TerminalCharset::Kind::kCp866);
  EXPECT_EQ(Shown(cp866, 0x80), "\x80");
  EXPECT_EQ(Shown(cp866, 1), "?");

  const TerminalCharset koi8 = CharsetFor("KOI8-R");
  EXPECT_EQ(koi8.kind, TerminalCharset::Kind::kOther);
  EXPECT_EQ(Shown(koi8, 0x80), "\xe1");  // А
  EXPECT_EQ(Shown(koi8, 0xB3), "?");     // │ is 0x81 in KOI8-R, a C1 byte elsewhere
  EXPECT_EQ(Shown(koi8, ' '), " ");      // the lowest byte that is not a control
  EXPECT_EQ(Shown(koi8, '~'), "~");      // the highest

  const TerminalCharset latin1 = CharsetFor("ISO-8859-1");
  EXPECT_EQ(Shown(latin1, 0x80), "?");
  EXPECT_EQ(Shown(latin1, 0xF8), "\xb0");  // the degree sign exists in both

  EXPECT_EQ(CharsetFor("NO-SUCH-CODESET").kind, TerminalCharset::Kind::kUtf8);
}

// A codeset this C library converts Д into with a stand-in that it counts (glibc when told
// to transliterate, musl for every codeset that lacks a character), or nullptr.
const char* CodesetWithStandIns() {
  for (const char* name : {"ASCII//TRANSLIT", "ISO-8859-1", "ASCII"}) {
    iconv_t cd = iconv_open(name, "UTF-8");
    // NOLINTNEXTLINE(performance-no-int-to-ptr): iconv_open's failure value is (iconv_t)-1
    if (cd == reinterpret_cast<iconv_t>(-1)) continue;
    char in[] = "\xd0\x94";  // Д
    char out[8];
    char* in_ptr = in;
    char* out_ptr = out;
    std::size_t in_left = 2;
    std::size_t out_left = sizeof out;
    const std::size_t stand_ins = iconv(cd, &in_ptr, &in_left, &out_ptr, &out_left);
    iconv_close(cd);
    if (stand_ins != static_cast<std::size_t>(-1) && stand_ins > 0 && in_left == 0) return name;
  }
  return nullptr;
}

// A converter that writes a stand-in for what it cannot show, and counts it: the stand-in
// is not shown, '?' is.
TEST(TerminalCharset, ACharacterConvertedToAStandInIsNotShown) {
  if (!testing_support::HaveCharsetConversions()) {
    GTEST_SKIP() << "the C library here converts no other character set (no conversion modules)";
  }
  const char* codeset = CodesetWithStandIns();
  if (codeset == nullptr) {
    GTEST_SKIP() << "this C library writes no stand-in for a character a codeset lacks";
  }
  const TerminalCharset charset = CharsetFor(codeset);
  EXPECT_EQ(Shown(charset, 0x84), "?") << codeset;  // Д
  EXPECT_EQ(Shown(charset, 0xC4), "?") << codeset;  // ─
  EXPECT_EQ(Shown(charset, 'D'), "D") << codeset;
}

// A codeset of its own, whatever the C library converts: D as itself, Д as 0xE4 (and back),
// Ж into a C1 byte; nothing else.
class FewLettersConverter final : public console::CodesetConverter {
 public:
  console::GlyphBytes ToTerminal(const console::GlyphBytes& utf8) override {
    const std::string in(utf8.bytes.data(), utf8.size);
    if (in == "D") return {{'D'}, 1};
    if (in == "Д") return {{'\xe4'}, 1};
    if (in == "Ж") return {{'\x86'}, 1};
    return {};
  }
  console::GlyphBytes FromTerminal(char byte) override {
    if (byte == '\xe4') return {{'\xd0', '\x94'}, 2};
    return {};
  }
};

// Any codeset the tables do not know goes through the converter the terminal's edge gives:
// what it cannot convert, or converts into a control byte, shows as '?'; the layout bytes
// stay themselves; a byte it reads as a letter of the code page is that letter's key.
TEST(TerminalCharset, AnyOtherCodesetThroughTheEdgesConverter) {
  FewLettersConverter converter;
  const TerminalCharset charset = console::ConvertedCharsetFor(converter);
  EXPECT_EQ(charset.kind, TerminalCharset::Kind::kOther);
  EXPECT_FALSE(charset.input.utf8);
  EXPECT_EQ(Shown(charset, 'D'), "D");
  EXPECT_EQ(Shown(charset, 0x84), "\xe4");  // Д
  EXPECT_EQ(Shown(charset, 0x86), "?");     // Ж, a C1 byte there
  EXPECT_EQ(Shown(charset, 0x85), "?");     // Е, not converted
  EXPECT_EQ(Shown(charset, 13), "\r");      // its glyph ♪ is not converted either
  EXPECT_EQ(charset.input.upper[0xE4 - 0x80], 0x84);
  EXPECT_EQ(charset.input.upper[0x86 - 0x80], 0);
}

// Sets LC_ALL, LC_CTYPE and LANG for a case (nullptr: unset), and puts them back after.
class LocaleVariables {
 public:
  LocaleVariables() {
    for (int i = 0; i < 3; ++i) {
      if (const char* value = std::getenv(kNames[i])) {
        saved_[i] = value;
        was_set_[i] = true;
      }
    }
  }
  ~LocaleVariables() {
    for (int i = 0; i < 3; ++i) {
      if (was_set_[i]) {
        setenv(kNames[i], saved_[i].c_str(), 1);
      } else {
        unsetenv(kNames[i]);
      }
    }
  }
  LocaleVariables(const LocaleVariables&) = delete;
  LocaleVariables& operator=(const LocaleVariables&) = delete;

  static std::string Set(const char* lc_all, const char* lc_ctype, const char* lang) {
    const char* const values[] = {lc_all, lc_ctype, lang};
    std::string shown;
    for (int i = 0; i < 3; ++i) {
      if (values[i] == nullptr) {
        unsetenv(kNames[i]);
      } else {
        setenv(kNames[i], values[i], 1);
      }
      shown += std::string(i > 0 ? " " : "") + kNames[i] + "=" +
               (values[i] != nullptr ? values[i] : "(unset)");
    }
    return shown;
  }

 private:
  static constexpr const char* kNames[] = {"LC_ALL", "LC_CTYPE", "LANG"};
  std::string saved_[3];
  bool was_set_[3] = {};
};

// LC_ALL before LC_CTYPE before LANG; an empty one counts as unset. The names used answer
// without loading a locale.
TEST(LocaleCodeset, TheVariablesInTheirOrder) {
  const struct {
    const char* lc_all;
    const char* lc_ctype;
    const char* lang;
    std::string codeset;
  } cases[] = {
      {"C", "ru_RU.UTF-8", "ru_RU.UTF-8", "ANSI_X3.4-1968"},
      {"ru_RU.UTF-8", "C", "C", "UTF-8"},
      {nullptr, "C", "ru_RU.UTF-8", "ANSI_X3.4-1968"},
      {"", "ru_RU.UTF-8", "C", "UTF-8"},
      {nullptr, "", "C", "ANSI_X3.4-1968"},
      {nullptr, nullptr, "ru_RU.UTF-8", "UTF-8"},
  };
  const LocaleVariables restore;
  for (const auto& c : cases) {
    const std::string variables = LocaleVariables::Set(c.lc_all, c.lc_ctype, c.lang);
    EXPECT_EQ(console::LocaleCodeset(), c.codeset) << variables;
  }
}

// What the C library answers once the locale is loaded, against the codeset the name
// states. A C library without 8-bit locales answers UTF-8 for every name but C and POSIX:
// there the name's codeset counts; a name without one, or a UTF-8 answer to a name without a
// codeset, changes nothing, and an 8-bit answer is taken as it is.
const char* g_answer = nullptr;
const char* Answer() {
  return g_answer;
}

TEST(LocaleCodeset, TheNamedCodesetWhereTheLibraryAnswersUtf8ForEveryName) {
  const struct {
    const char* lc_all;
    const char* lc_ctype;
    const char* lang;
    const char* answer;  // the C library's, once loaded
    std::string codeset;
  } cases[] = {
      {nullptr, nullptr, "ru_RU.KOI8-R", "UTF-8", "KOI8-R"},
      {nullptr, nullptr, "ru_RU.CP866", "UTF-8", "CP866"},
      {nullptr, nullptr, "ru_RU.ISO-8859-5@cyrillic", "UTF-8", "ISO-8859-5"},
      {"ru_RU.KOI8-R", "ru_RU.UTF-8", "ru_RU.UTF-8", "UTF-8", "KOI8-R"},
      {nullptr, "ru_RU.CP1251", "en_US.UTF-8", "UTF-8", "CP1251"},
      {nullptr, nullptr, "ru_RU", "UTF-8", "UTF-8"},
      {nullptr, nullptr, "ru_RU@cyrillic", "utf8", "utf8"},
      {nullptr, nullptr, "ru_RU.KOI8-R", "KOI8-R", "KOI8-R"},
      {nullptr, nullptr, "ru_RU", "KOI8-R", "KOI8-R"},
      {nullptr, nullptr, "ru_RU.KOI8-R", "ANSI_X3.4-1968", "ANSI_X3.4-1968"},
  };
  const LocaleVariables restore;
  for (const auto& c : cases) {
    const std::string variables = LocaleVariables::Set(c.lc_all, c.lc_ctype, c.lang);
    g_answer = c.answer;
    EXPECT_EQ(console::LocaleCodeset(Answer), c.codeset) << variables << ", loaded: " << c.answer;
  }
}

}  // namespace
