#include "messages/messages.h"

#include <algorithm>
#include <cstdlib>
#include <initializer_list>

#if ARRAY_EXERCISE_NLS
#include <libintl.h>

#include <clocale>

#include "messages/catalogue.h"
#endif

namespace messages {
namespace {

constexpr std::string_view kSeparator = ": ";

// Each message as a line of its own, one after the other: the English ones from the start,
// the translated ones once Start() has run. Room for every text, translated or English.
constexpr std::size_t kLineFrame = kProgram.size() + kSeparator.size() + 1;

struct Lines {
  std::array<char, kTextRoom + kEnglishSize + kMessageCount * kLineFrame> bytes{};
  std::array<std::size_t, kMessageCount + 1> starts{};
};

constexpr std::size_t Put(std::string_view text, Lines& lines, std::size_t used) noexcept {
  const std::size_t size = std::min(text.size(), lines.bytes.size() - used);
  std::copy_n(text.data(), size, lines.bytes.data() + used);
  return used + size;
}

template <typename TextOf>
constexpr void Compose(Lines& lines, TextOf text_of) noexcept {
  std::size_t used = 0;
  for (std::size_t k = 0; k < kMessageCount; ++k) {
    lines.starts[k] = used;
    used = Put(kProgram, lines, used);
    used = Put(kSeparator, lines, used);
    used = Put(text_of(k), lines, used);
    used = Put("\n", lines, used);
  }
  lines.starts[kMessageCount] = used;
}

constexpr Lines EnglishLines() noexcept {
  Lines english;
  Compose(english, [](std::size_t k) { return kEnglish[k]; });
  return english;
}

constinit std::array<std::string_view, kMessageCount> texts = kEnglish;
constinit Lines composed = EnglishLines();

#if ARRAY_EXERCISE_NLS
constexpr char kDomain[] = "array-exercise";

// The first of `names` set in the environment and not empty; "" for none.
std::string_view FirstSet(std::initializer_list<const char*> names) {
  for (const char* name : names) {
    const char* value = std::getenv(name);
    if (value != nullptr && value[0] != '\0') return value;
  }
  return {};
}

// True when the environment asks for the messages as they are, so that the program need not
// load a locale or a catalogue (the start-up of most runs): the C or POSIX locale, in which
// LANGUAGE does not count, or, without a LANGUAGE list, C.UTF-8 and the like or English.
bool PlainEnglish() {
  const std::string_view locale = FirstSet({"LC_ALL", "LC_MESSAGES", "LANG"});
  if (locale.empty() || locale == "C" || locale == "POSIX") return true;
  if (!FirstSet({"LANGUAGE"}).empty()) return false;
  const auto language = [&locale](std::string_view name) {
    return locale.starts_with(name) &&
           (locale.size() == name.size() || locale[name.size()] == '_' ||
            locale[name.size()] == '.' || locale[name.size()] == '@');
  };
  return language("C") || language("en");
}
#endif

}  // namespace

void Start([[maybe_unused]] const char* started_as) {
#if ARRAY_EXERCISE_NLS
  if (PlainEnglish()) return;
  // The language from LC_MESSAGES, the characters from LC_CTYPE: gettext gives the text in
  // the locale's own character set.
  static_cast<void>(std::setlocale(LC_CTYPE, ""));
  static_cast<void>(std::setlocale(LC_MESSAGES, ""));
  if (!catalogue::Bind(kDomain, started_as)) return;
  static std::array<char, kTextRoom> translated{};
  std::size_t used = 0;
  for (std::size_t k = 0; k < kMessageCount; ++k) {
    const std::string_view text = dgettext(kDomain, kEnglish[k].data());
    if (text.data() == kEnglish[k].data() || text.size() > translated.size() - used) continue;
    const std::size_t start = used;
    used = catalogue::PutShowable(text, translated, used);
    texts[k] = {translated.data() + start, used - start};
  }
  Compose(composed, [](std::size_t k) { return texts[k]; });
#endif
}

std::string_view Text(Id id) {
  return texts[static_cast<std::size_t>(id)];
}

std::string_view Line(Id id) {
  const auto k = static_cast<std::size_t>(id);
  return {composed.bytes.data() + composed.starts[k], composed.starts[k + 1] - composed.starts[k]};
}

Around AroundArgument(std::string_view text) {
  const std::size_t mark = text.find("%s");
  if (mark == std::string_view::npos) return {text, {}};
  return {text.substr(0, mark), text.substr(mark + 2)};
}

}  // namespace messages
