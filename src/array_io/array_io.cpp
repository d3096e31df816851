/*
 * Fills an array with as many random integers as the user asks for, and prints such an array on
 * the current console. Each console operation is followed by a CheckIo naming that step, so its
 * status is looked at before the next one starts.
 */
#include "array_io/array_io.h"

#include "console/console.h"
#include "runtime/runtime.h"

namespace exercise {
void EnterArray(std::int16_t& length, IntArray& array, std::optional<std::uint32_t> seed) {
  console::Console& textConsole = console::CurrentConsole();
  textConsole.ClearScreen();
  runtime::CheckIo(runtime::Check::kEntryClearScreen);
  runtime::SeedGenerator(seed);
  textConsole.WriteText(kPrompt.View());
  runtime::CheckIo(runtime::Check::kEntryPrompt);
  const std::int32_t typed = textConsole.ReadInteger();
  runtime::CheckIo(runtime::Check::kEntryLength);
  textConsole.SkipLine();
  runtime::CheckIo(runtime::Check::kEntrySkipLine);

  // The low 16 bits, then no more than the array holds.
  length = static_cast<std::int16_t>(static_cast<std::uint16_t>(static_cast<std::uint32_t>(typed)));
  // Only the top is cut: 65537 typed becomes 1, but 40000 becomes -25536 and stays negative, so
  // the loops over it run zero times.
  if (length > ArrayCapacity) length = ArrayCapacity;

  const std::int16_t limit = length;
  for (std::int16_t i = 1; i <= limit; ++i) {
    const long double spread = runtime::RandomFraction() * static_cast<long double>(RandomSpread);
    // A fraction of 0.25 gives 2.5, which rounds to the even 2 and is stored as -3.
    const std::int32_t value = runtime::RoundHalfEven(spread) - RandomOffset;
    array[i] = static_cast<std::int16_t>(value);
  }
}

void PrintArray(const std::int16_t& count, const IntArray& array) {
  console::Console& textConsole = console::CurrentConsole();
  const std::int16_t limit = count;
  for (std::int16_t i = 1; i <= limit; ++i) {
    textConsole.WriteInteger(array[i], ElementWidth);
    runtime::CheckIo(runtime::Check::kPrintElement);
  }
}

}  // namespace exercise
