// The scheme of the program's tables: a row for each value of an enum class that ends in
// kCount, standing at that value's own index, so that finding a value's row is an index.
// Checked at compile time where each table is made.
#pragma once

#include <array>
#include <cstddef>

namespace rows_in_order {

// True when `rows` holds one row for each value of Key, each where its `key` says.
template <typename Key, typename Row, std::size_t N>
consteval bool OneForEachInOrder(const std::array<Row, N>& rows, Key Row::*key) {
  if (N != static_cast<std::size_t>(Key::kCount)) return false;
  for (std::size_t i = 0; i < N; ++i) {
    if (static_cast<std::size_t>(rows[i].*key) != i) return false;
  }
  return true;
}

}  // namespace rows_in_order
