/*
 * Writes the heading and explanation for B, then gathers the elements of A between IntervalLow and
 * IntervalHigh, bounds included and in their order, into a local array and hands it to PrintArray.
 * Each console write is followed by its own CheckIo call, whose argument tells which write it
 * belongs to.
 */
#include "array_filter/array_filter.h"

#include "console/console.h"
#include "runtime/runtime.h"

namespace exercise {
void BuildArrayB(const std::int16_t& lengthA, const IntArray& arrayA) {
  console::Console& textConsole = console::CurrentConsole();
  textConsole.WriteLineEnd();
  runtime::CheckIo(runtime::Check::kFilterLineEndAfterA);
  textConsole.WriteLineEnd();
  runtime::CheckIo(runtime::Check::kFilterEmptyLine);
  textConsole.WriteText(kHeadingB.View());
  runtime::CheckIo(runtime::Check::kFilterHeadingB);
  textConsole.WriteLineEnd();
  runtime::CheckIo(runtime::Check::kFilterLineEndAfterHeadingB);
  textConsole.WriteText(kExplanation.View());
  runtime::CheckIo(runtime::Check::kFilterExplanation);
  textConsole.WriteLineEnd();
  runtime::CheckIo(runtime::Check::kFilterLineEndAfterExplanation);

  IntArray arrayB;
  std::int16_t countB = 0;
  const std::int16_t limit = lengthA;
  for (std::int16_t i = 1; i <= limit; ++i) {
    if (arrayA[i] >= IntervalLow && arrayA[i] <= IntervalHigh) {
      // Raised before the store because the arrays are filled from index 1. A length of zero or
      // less leaves it 0.
      ++countB;
      arrayB[countB] = arrayA[i];
    }
  }
  PrintArray(countB, arrayB);
}

}  // namespace exercise
