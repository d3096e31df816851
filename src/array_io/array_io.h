// Bringing an integer array in and out: the length asked of the user and the elements drawn
// at random, and the elements written back to back in 3-character fields.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "console/cp866.h"

namespace exercise {

inline constexpr std::int16_t ArrayCapacity = 100;

// A fixed array of signed 16-bit integers addressed by positions 1 to ArrayCapacity, always
// passed together with the count of leading positions in use.
struct IntArray {
  std::array<std::int16_t, ArrayCapacity> elements{};

  std::int16_t& operator[](std::int16_t position) { return elements[Index(position)]; }
  std::int16_t operator[](std::int16_t position) const { return elements[Index(position)]; }

 private:
  static std::size_t Index(std::int16_t position) { return static_cast<std::size_t>(position - 1); }
};

// The prompt; its А is the Cyrillic capital.
inline constexpr auto kPrompt = console::Cp866Text("Введите длину массива А:= ");

inline constexpr float RandomSpread = 10.0F;
inline constexpr std::int32_t RandomOffset = 5;
inline constexpr int ElementWidth = 3;

// Clears the screen, seeds the generator (from `seed` when given, else from the clock), asks
// for the length and fills the array with integers from -5 to 5. Of the number read only the
// low 16 bits are kept; a length above ArrayCapacity is cut to it.
void EnterArray(std::int16_t& length, IntArray& array, std::optional<std::uint32_t> seed);

// Writes positions 1 to `count` right-aligned in fields of ElementWidth, with no line end.
void PrintArray(const std::int16_t& count, const IntArray& array);

}  // namespace exercise
