// The terminal's character set as the user's locale gives it: the locale variables, the C
// library's locale and its iconv converters, read here and handed to the rules and tables of
// vt/terminal_charset.h.
#pragma once

#include <string_view>

#include "vt/terminal_charset.h"

namespace console {

// For a codeset name as nl_langinfo(CODESET) gives it: the named ones from their tables,
// any other through iconv; one that iconv does not convert is taken as UTF-8.
TerminalCharset CharsetFor(std::string_view codeset);

// setlocale(LC_CTYPE, "") and nl_langinfo(CODESET).
const char* LoadedLocaleCodeset();

// The codeset of the user's locale (LC_CTYPE from the environment), as CodesetOfLocale
// reads it.
std::string_view LocaleCodeset(CodesetQuery query = LoadedLocaleCodeset);

}  // namespace console
