// What the program says outside its screen: the command line's help, usage and errors, and
// the devices' failure lines, all of them here, in English; in the user's language where the
// build has gettext (ARRAY_EXERCISE_NLS) and a catalogue for it (po/<language>.po). The
// language is chosen as GNU tools choose it: LC_ALL, LC_MESSAGES, LANG, and LANGUAGE before
// them unless the locale is C. The run-time error report is no message: it is the program's
// own screen text and stays as it is.
//
// Start() picks the language once, at the start of main; after it every lookup only reads a
// table, so that the signal handlers may use Line(). No heap is used here (the C library's
// gettext keeps its catalogue in memory of its own).
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "console/rows_in_order.h"

namespace messages {

// The program's name, the first word of each line on standard error.
inline constexpr std::string_view kProgram = "array-exercise";

enum class Id {
  kUsage,          // the usage line (first in the help; after an error about the arguments)
  kHelp,           // the help after its usage line
  kSeeManual,      // the help's last line where the system has manual pages
  kSeeReadme,      // the help's last line on Windows
  kUnknownOption,  // %s: the option, made showable
  kExtraOperand,   // %s: the operand, made showable
  kSeedMissing,    // %s: the option that wants the seed after it
  kBadSeed,        // %s: the seed given, made showable
  kWriteError,     // %s: the system's reason
  kTheReport,      // %s: the report that could not be written, after a write error
  kNoTerminal,
  kNoConsole,
  kNoRawMode,
  kNotRestored,
  kDescriptorTooHigh,  // where only select() can wait on a terminal, beyond its sets
  kCount,              // not a message: how many there are
};

struct Message {
  Id id;
  std::string_view english;  // the text, and the key of its translation
};

// Every message in English, a row for each Id in its order. Every line of the help fits 79
// columns (a terminal of 80 without touching the last one).
inline constexpr std::array kMessages{
    Message{Id::kUsage, "Usage: array-exercise [--seed N] [--help | --version]\n"},
    Message{Id::kHelp,
            "\n"
            "An exercise on integer arrays, on the terminal (or the Windows console). It\n"
            "asks for the length of an array A, fills A with random integers from -5 to 5\n"
            "and shows it, shows B, the elements of A from -1 to 2 in their order, and\n"
            "waits for one key.\n"
            "\n"
            "While the length is typed:\n"
            "  Backspace, Ctrl+H, Ctrl+S  erase the last character\n"
            "  Esc, Ctrl+A                erase the whole line\n"
            "  Ctrl+D, Ctrl+F             restore the next, or every, character typed before\n"
            "  Enter                      end the line\n"
            "  Ctrl+\\                     break: ^C and exit code 255 (Windows: Ctrl+Break)\n"
            "At the end any key ends the program.\n"
            "\n"
            "Exit status: 0 a normal run; 1 no terminal, or a write error; 2 a bad option;\n"
            "106 the length is not a number; 129 hang-up; 143 SIGTERM; 255 the break.\n"
            "\n"
            "      --seed N   start the random numbers from N, a whole number from 0 to\n"
            "                 4294967295, instead of the clock: the same N and length give\n"
            "                 the same array A (--seed=N too)\n"
            "  -h, --help     show this help and exit\n"
            "  -V, --version  show the version and exit\n"
            "\n"},
    Message{Id::kSeeManual, "See array-exercise(1).\n"},
    Message{Id::kSeeReadme, "See README.txt, beside array-exercise.exe.\n"},
    Message{Id::kUnknownOption, "unknown option '%s'"},
    Message{Id::kExtraOperand, "extra operand '%s'"},
    Message{Id::kSeedMissing, "option '%s' needs a seed: a whole number from 0 to 4294967295"},
    Message{Id::kBadSeed, "invalid seed '%s': a whole number from 0 to 4294967295 is needed"},
    Message{Id::kWriteError, "write error: %s"},
    Message{Id::kTheReport, " (the report: %s)"},
    Message{Id::kNoTerminal, "no terminal to run on (cannot open /dev/tty)"},
    Message{Id::kNoConsole, "no console to run on (cannot open CONIN$)"},
    Message{Id::kNoRawMode, "the terminal cannot be put in raw mode"},
    Message{Id::kNotRestored, "the terminal's settings could not be restored"},
    Message{Id::kDescriptorTooHigh, "too many files open to wait on the terminal"},
};

static_assert(rows_in_order::OneForEachInOrder(kMessages, &Message::id),
              "kMessages: one row for each Id, in its order");

// The English texts alone, by Id.
inline constexpr std::size_t kMessageCount = static_cast<std::size_t>(Id::kCount);
consteval std::array<std::string_view, kMessageCount> EnglishTexts() {
  std::array<std::string_view, kMessageCount> english{};
  for (std::size_t i = 0; i < kMessageCount; ++i)
    english[i] = kMessages[i].english;
  return english;
}
inline constexpr std::array<std::string_view, kMessageCount> kEnglish = EnglishTexts();

// The bytes of every English text, and the room for the translations: a translation is
// taken while it fits in what the ones before it left, else its message stays English, so
// that every message has its text whatever the catalogue holds.
inline constexpr std::size_t kEnglishSize = [] {
  std::size_t size = 0;
  for (const std::string_view text : kEnglish)
    size += text.size();
  return size;
}();
inline constexpr std::size_t kTextRoom = 12288;

// Picks the language from the environment and loads its catalogue, if any, found from the
// program's place (`started_as`: argv[0]). Without a call every message is English. A
// translation reaches the terminal without what a terminal would act on: each control but
// the line end, and each byte that is no character of the locale, is a '?'.
void Start(const char* started_as);

// The message in the language picked.
std::string_view Text(Id id);

// "array-exercise: " and the message, and a line end: for the messages without %s.
std::string_view Line(Id id);

// A message with %s, cut where the argument goes (after, empty when it has none).
struct Around {
  std::string_view before;
  std::string_view after;
};
Around AroundArgument(std::string_view text);

}  // namespace messages
