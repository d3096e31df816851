// The exercise's screen texts as a UTF-8 terminal shows them, and reading numbers off a row.
#pragma once

#include <sstream>
#include <string>
#include <vector>

namespace exercise_texts {

inline const std::string kPrompt = "Введите длину массива А:= ";
// As a screen row shows it before anything is typed: without its trailing blank.
inline const std::string kPromptShown = "Введите длину массива А:=";
inline const std::string kHeadingA = "Вывод массива А";
inline const std::string kHeadingB = "Вывод массива B";
inline const std::string kExplanation =
    "Массив В создан из элементов массива А входящих в интервал -1<= A(i) <=2";

inline std::vector<int> Numbers(const std::string& row) {
  std::vector<int> out;
  std::istringstream in(row);
  for (int n; in >> n;)
    out.push_back(n);
  return out;
}

}  // namespace exercise_texts
