// Where the program's message catalogues are, and whether they may be read: found from the
// program's own place (an installed prefix's share/locale beside its bin/ folder, or the
// build folder's locale/ beside the program built there), trusted only as far as the
// program itself is, and never a file that could block or is no catalogue at all. POSIX
// only; the messages call it where the build has gettext. It also shows the translations
// as a terminal should get them.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

namespace catalogue {

// True when `path` (NUL-terminated) names a program that may be run.
using Probe = bool (*)(const char* path);

// The path of the running program, written NUL-terminated into `out`; empty when it cannot
// be told or does not fit. `self` is the system's own name for it (the link /proc/self/exe
// reads; empty where there is none); else `started_as` (argv[0]) when it has a '/'; else the
// first entry of `path` (PATH; an empty entry is the current folder) where `probe` finds
// `started_as`. No system call of its own: the caller gives every input.
std::string_view ProgramPath(std::string_view self, const char* started_as, const char* path,
                             Probe probe, std::span<char> out);

// `text`, a translation in the locale's character set, after the `used` bytes of `out`,
// which has room for it: each character a terminal would act on instead of showing it
// (utf8::IsControl, but the line end) and each byte that begins no character of the locale
// is a '?' (one for the character). Returns the bytes of `out` used.
std::size_t PutShowable(std::string_view text, std::span<char> out, std::size_t used);

// Binds `domain` to the catalogue folder for the program started as `started_as` (argv[0]);
// false when there is none to trust, and the messages stay English.
bool Bind(const char* domain, const char* started_as);

}  // namespace catalogue
