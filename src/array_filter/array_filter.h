// The interval filter: array B from the elements of A within -1..2, shown under its headings.
#pragma once

#include <cstdint>

#include "array_io/array_io.h"
#include "console/cp866.h"

namespace exercise {

inline constexpr std::int16_t IntervalLow = -1;
inline constexpr std::int16_t IntervalHigh = 2;

// The heading ends in a Latin B, unlike the Cyrillic А of A's heading; in the explanation
// "В" and "А" are Cyrillic, "A(i)" is Latin.
inline constexpr auto kHeadingB = console::Cp866Text("Вывод массива B");
inline constexpr auto kExplanation =
    console::Cp866Text("Массив В создан из элементов массива А входящих в интервал -1<= A(i) <=2");

// Ends the line of A, writes the headings of B, and prints the elements of A that lie in
// IntervalLow..IntervalHigh (both inclusive) in their order, repetitions kept. A is not
// changed.
void BuildArrayB(const std::int16_t& lengthA, const IntArray& arrayA);

}  // namespace exercise
