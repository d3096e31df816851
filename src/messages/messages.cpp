#include "messages/messages.h"

#include <algorithm>
#include <cstdlib>

#if ARRAY_EXERCISE_NLS
#include <libintl.h>

#include <clocale>
#endif

namespace messages {
namespace {

constexpr std::size_t kCount = kEnglish.size();
static_assert(static_cast<std::size_t>(Id::kNotRestored) + 1 == kCount,
              "one English text for each message");

constexpr std::string_view kSeparator = ": ";

// Each message as a line of its own, one after the other: the English ones from the start,
// the translated ones once Start() has run.
struct Lines {
  std::array<char, 16384> bytes{};
  std::array<std::size_t, kCount + 1> starts{};
};

constexpr std::size_t Put(std::string_view text, Lines& lines, std::size_t used) {
  const std::size_t size = std::min(text.size(), lines.bytes.size() - used);
  std::copy_n(text.data(), size, lines.bytes.data() + used);
  return used + size;
}

template <typename TextOf>
constexpr void Compose(Lines& lines, TextOf text_of) {
  std::size_t used = 0;
  for (std::size_t k = 0; k < kCount; ++k) {
    lines.starts[k] = used;
    used = Put(kProgram, lines, used);
    used = Put(kSeparator, lines, used);
    used = Put(text_of(k), lines, used);
    used = Put("\n", lines, used);
  }
  lines.starts[kCount] = used;
}

constexpr Lines EnglishLines() {
  Lines lines;
  Compose(lines, [](std::size_t k) { return kEnglish[k]; });
  return lines;
}

constinit std::array<std::string_view, kCount> texts = kEnglish;
constinit Lines lines = EnglishLines();

#if ARRAY_EXERCISE_NLS
constexpr char kDomain[] = "array-exercise";

// Where the catalogues are: the installed folder, or ARRAY_EXERCISE_LOCALEDIR when it names
// a folder (the tests' way to the build's catalogues, which are not installed).
const char* CatalogueFolder() {
  const char* folder = std::getenv("ARRAY_EXERCISE_LOCALEDIR");
  if (folder != nullptr && folder[0] == '/') return folder;
  return ARRAY_EXERCISE_LOCALEDIR;
}
#endif

}  // namespace

void Start() {
#if ARRAY_EXERCISE_NLS
  // The language from LC_MESSAGES, the characters from LC_CTYPE: gettext gives the text in
  // the locale's own character set.
  static_cast<void>(std::setlocale(LC_CTYPE, ""));
  static_cast<void>(std::setlocale(LC_MESSAGES, ""));
  if (bindtextdomain(kDomain, CatalogueFolder()) == nullptr) return;
  for (std::size_t k = 0; k < kCount; ++k) {
    texts[k] = dgettext(kDomain, kEnglish[k].data());
  }
  Compose(lines, [](std::size_t k) { return texts[k]; });
#endif
}

std::string_view Text(Id id) {
  return texts[static_cast<std::size_t>(id)];
}

std::string_view Line(Id id) {
  const auto k = static_cast<std::size_t>(id);
  return {lines.bytes.data() + lines.starts[k], lines.starts[k + 1] - lines.starts[k]};
}

Around AroundArgument(std::string_view text) {
  const std::size_t mark = text.find("%s");
  if (mark == std::string_view::npos) return {text, {}};
  return {text.substr(0, mark), text.substr(mark + 2)};
}

}  // namespace messages
