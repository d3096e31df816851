#include "messages/catalogue.h"

#include <algorithm>

#if ARRAY_EXERCISE_NLS
#include <dirent.h>
#include <langinfo.h>
#include <libintl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <cwchar>

#include "console/utf8.h"
#endif

namespace catalogue {
namespace {

// `text` after the `used` bytes of `out`, and a NUL; false when they do not fit.
bool PutPath(std::string_view text, std::span<char> out, std::size_t& used) {
  if (out.size() - used <= text.size()) return false;
  std::copy_n(text.data(), text.size(), out.data() + used);
  used += text.size();
  out[used] = '\0';
  return true;
}

}  // namespace

std::string_view ProgramPath(std::string_view self, const char* started_as, const char* path,
                             Probe probe, std::span<char> out) {
  std::size_t used = 0;
  if (!self.empty()) return PutPath(self, out, used) ? std::string_view(out.data(), used) : "";
  if (started_as == nullptr || started_as[0] == '\0') return {};
  const std::string_view name(started_as);
  if (name.find('/') != std::string_view::npos)
    return PutPath(name, out, used) ? std::string_view(out.data(), used) : "";
  if (path == nullptr) return {};
  // Every entry between colons, the empty ones (first, last, or between two colons) too.
  std::string_view rest = path;
  for (bool more = true; more;) {
    const std::size_t colon = rest.find(':');
    const std::string_view entry = rest.substr(0, colon);
    more = colon != std::string_view::npos;
    rest = more ? rest.substr(colon + 1) : std::string_view();
    used = 0;
    if (PutPath(entry.empty() ? "." : entry, out, used) && PutPath("/", out, used) &&
        PutPath(name, out, used) && probe(out.data())) {
      return {out.data(), used};
    }
  }
  return {};
}

#if ARRAY_EXERCISE_NLS
namespace {

constexpr std::string_view kCatalogueName = "/LC_MESSAGES/array-exercise.mo";

// A file of the program, as a folder or file the program's owner (or root) owns and no one
// else may write to.
bool Trusted(const char* name, uid_t owner) {
  struct stat status {};
  return stat(name, &status) == 0 && (status.st_uid == owner || status.st_uid == 0) &&
         (status.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

bool IsFolder(const char* name) {
  struct stat status {};
  return stat(name, &status) == 0 && S_ISDIR(status.st_mode);
}

// A program to run: a regular file that may be executed (a folder of that name is none).
bool Runnable(const char* name) {
  struct stat status {};
  return stat(name, &status) == 0 && S_ISREG(status.st_mode) && access(name, X_OK) == 0;
}

// `relative` after the program's folder (`folder`, its first `used` bytes, ending in '/'):
// true when each folder on the way, the program's own first, is trusted, as the program
// `owner` owns it. `folder` holds the whole path after.
bool TrustedWay(std::span<char> folder, std::size_t used, std::string_view relative, uid_t owner) {
  if (!Trusted(folder.data(), owner)) return false;
  for (std::string_view rest = relative; !rest.empty();) {
    const std::size_t slash = rest.find('/');
    const std::string_view step = rest.substr(0, slash);
    rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
    if (!PutPath(step, folder, used) || !Trusted(folder.data(), owner)) return false;
    if (!rest.empty() && !PutPath("/", folder, used)) return false;
  }
  return true;
}

// True when no language's catalogue in `folder` is something else than a regular file (a
// FIFO, a device or a folder, which gettext would open and might wait on for ever), and,
// with `check_owner`, when each of them and its two folders are trusted too, as the program
// `owner` owns it. A catalogue that is not there, or cannot be reached, counts as none.
bool CataloguesSound(const char* folder, uid_t owner, bool check_owner) {
  DIR* entries = opendir(folder);
  if (entries == nullptr) return true;
  bool sound = true;
  for (const dirent* entry = readdir(entries); sound && entry != nullptr;
       entry = readdir(entries)) {
    if (entry->d_name[0] == '.') continue;
    static std::array<char, 4096> name{};
    std::size_t used = 0;
    if (!PutPath(folder, name, used) || !PutPath("/", name, used)) continue;
    const std::size_t language_end = used + std::string_view(entry->d_name).size();
    if (!PutPath(entry->d_name, name, used) || !PutPath(kCatalogueName, name, used)) continue;
    struct stat status {};
    if (stat(name.data(), &status) != 0) continue;
    sound = S_ISREG(status.st_mode);
    if (sound && check_owner) {
      const std::size_t messages_end = used - std::string_view("/array-exercise.mo").size();
      sound = Trusted(name.data(), owner);
      name[messages_end] = '\0';
      sound = sound && Trusted(name.data(), owner);
      name[language_end] = '\0';
      sound = sound && Trusted(name.data(), owner);
    }
  }
  closedir(entries);
  return sound;
}

// The catalogue folder beside the program: share/locale under the prefix its bin/ is in (a
// package, or a tarball unpacked anywhere), else the build folder's locale/ beside the
// program built there. nullptr when the program's place cannot be told or neither is
// there; "" when the one there is not to be trusted.
const char* BesideProgram(const char* started_as) {
  static std::array<char, 4096> place{};
  std::array<char, 4096> self{};
  const ssize_t size = readlink("/proc/self/exe", self.data(), self.size());
  const std::string_view self_path =
      size > 0 && static_cast<std::size_t>(size) < self.size()
          ? std::string_view(self.data(), static_cast<std::size_t>(size))
          : std::string_view();
  const std::string_view program =
      ProgramPath(self_path, started_as, std::getenv("PATH"), &Runnable, place);
  struct stat status {};
  if (program.empty() || stat(place.data(), &status) != 0) return nullptr;
  const std::size_t folder_end = program.rfind('/') + 1;
  for (const std::string_view relative :
       {std::string_view(ARRAY_EXERCISE_LOCALEDIR_FROM_BINDIR), std::string_view("locale")}) {
    std::size_t used = folder_end;
    if (!PutPath(relative, place, used) || !IsFolder(place.data())) continue;
    place[folder_end] = '\0';
    if (!TrustedWay(place, folder_end, relative, status.st_uid) ||
        !CataloguesSound(place.data(), status.st_uid, true)) {
      return "";
    }
    return place.data();
  }
  return nullptr;
}

// Where the catalogues are: ARRAY_EXERCISE_LOCALEDIR when it names a folder (the tests' way
// to catalogues of their own); else beside the program (checked whole there); else the folder
// of the prefix the build was made for. nullptr for none to read.
const char* CatalogueFolder(const char* started_as) {
  const char* given = std::getenv("ARRAY_EXERCISE_LOCALEDIR");
  if (given == nullptr || given[0] != '/') {
    const char* beside = BesideProgram(started_as);
    if (beside != nullptr) return beside[0] == '\0' ? nullptr : beside;
    given = ARRAY_EXERCISE_LOCALEDIR;
  }
  return CataloguesSound(given, 0, false) ? given : nullptr;
}

// `text` after the `used` bytes of `out`, which has room for it (`in_utf8`: the locale's
// character set is UTF-8): each character of the locale that a terminal would act on instead of
// showing it (a control but the line end: utf8::IsControl) and each byte that begins no
// character is a '?' (one for the character).
std::size_t PutShowableIn(bool in_utf8, std::string_view text, std::span<char> out,
                          std::size_t used) {
  std::mbstate_t state{};
  for (std::size_t i = 0; i < text.size();) {
    // A byte below 0x80 is that character of ASCII in every locale's character set (which
    // keeps no shift state); UTF-8 is read here; the C library is asked only about the rest.
    auto code = static_cast<char32_t>(static_cast<unsigned char>(text[i]));
    std::size_t length = 1;
    if (code >= 0x80 && in_utf8) {
      const utf8::Decoded decoded = utf8::Decode(text.substr(i));
      code = decoded.code_point;
      length = decoded.length;
    } else if (code >= 0x80) {
      wchar_t wide = 0;
      length = std::mbrtowc(&wide, text.data() + i, text.size() - i, &state);
      code = static_cast<char32_t>(wide);  // its code point, where wchar_t is Unicode
    }
    if (length == 0 || length > text.size() - i) {  // a NUL, or no character
      state = {};
      out[used++] = '?';
      ++i;
      continue;
    }
    if (utf8::IsControl(code) && code != '\n') {
      out[used++] = '?';
    } else {
      std::copy_n(text.data() + i, length, out.data() + used);
      used += length;
    }
    i += length;
  }
  return used;
}

}  // namespace

std::size_t PutShowable(std::string_view text, std::span<char> out, std::size_t used) {
  return PutShowableIn(std::string_view(nl_langinfo(CODESET)) == "UTF-8", text, out, used);
}

bool Bind(const char* domain, const char* started_as) {
  const char* folder = CatalogueFolder(started_as);
  return folder != nullptr && bindtextdomain(domain, folder) != nullptr;
}
#endif

}  // namespace catalogue
