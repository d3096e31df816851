// Where each I/O check of the program stands, as the error report names it: the module
// (0001 the driver, 0002 array entry and printing, 0003 the interval filter) and the check's
// number within it. The numbers are fixed here, not read off the source, so that editing a
// file moves no place. A new check takes a number no check of its module has had; one that
// goes away leaves its number unused, so that a place never comes to mean another check.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "console/rows_in_order.h"

namespace runtime {

// Where a failed check was made: the module and the number of the check in it.
struct Place {
  std::uint16_t segment = 0;
  std::uint16_t offset = 0;
};

constexpr bool operator==(Place a, Place b) {
  return a.segment == b.segment && a.offset == b.offset;
}

// Every check, in the order of the table below.
enum class Check : std::uint8_t {
  kDriverClearScreen,
  kDriverLineEndAfterInput,
  kDriverHeadingA,
  kDriverLineEndAfterHeadingA,
  kDriverFinalKey,
  kEntryClearScreen,
  kEntryPrompt,
  kEntryLength,
  kEntrySkipLine,
  kPrintElement,
  kFilterLineEndAfterA,
  kFilterEmptyLine,
  kFilterHeadingB,
  kFilterLineEndAfterHeadingB,
  kFilterExplanation,
  kFilterLineEndAfterExplanation,
  kCount,  // not a check: how many there are
};

struct CheckPlace {
  Check check;
  Place place;
};

inline constexpr std::uint16_t kDriverModule = 0x0001;
inline constexpr std::uint16_t kArrayIoModule = 0x0002;
inline constexpr std::uint16_t kFilterModule = 0x0003;

inline constexpr std::array kCheckPlaces{
    CheckPlace{Check::kDriverClearScreen, {kDriverModule, 0x0011}},
    CheckPlace{Check::kDriverLineEndAfterInput, {kDriverModule, 0x0014}},
    CheckPlace{Check::kDriverHeadingA, {kDriverModule, 0x0016}},
    CheckPlace{Check::kDriverLineEndAfterHeadingA, {kDriverModule, 0x0018}},
    CheckPlace{Check::kDriverFinalKey, {kDriverModule, 0x001C}},
    CheckPlace{Check::kEntryClearScreen, {kArrayIoModule, 0x0010}},
    CheckPlace{Check::kEntryPrompt, {kArrayIoModule, 0x0013}},
    CheckPlace{Check::kEntryLength, {kArrayIoModule, 0x0015}},
    CheckPlace{Check::kEntrySkipLine, {kArrayIoModule, 0x0017}},
    CheckPlace{Check::kPrintElement, {kArrayIoModule, 0x002A}},
    CheckPlace{Check::kFilterLineEndAfterA, {kFilterModule, 0x0010}},
    CheckPlace{Check::kFilterEmptyLine, {kFilterModule, 0x0012}},
    CheckPlace{Check::kFilterHeadingB, {kFilterModule, 0x0014}},
    CheckPlace{Check::kFilterLineEndAfterHeadingB, {kFilterModule, 0x0016}},
    CheckPlace{Check::kFilterExplanation, {kFilterModule, 0x0018}},
    CheckPlace{Check::kFilterLineEndAfterExplanation, {kFilterModule, 0x001A}},
};

static_assert(rows_in_order::OneForEachInOrder(kCheckPlaces, &CheckPlace::check),
              "kCheckPlaces: one row for each Check, in its order");

constexpr Place PlaceOf(Check check) {
  return kCheckPlaces[static_cast<std::size_t>(check)].place;
}

}  // namespace runtime
