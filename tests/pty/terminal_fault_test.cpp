// The built program under hostile input and a hostile terminal.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <sstream>
#include <string>

#include "exercise_texts.h"
#include "pty_harness.h"

namespace {

using pty_test::PtyRun;

using exercise_texts::kPromptShown;
const std::string kExplanationEnd = "A(i) <=2";

void ExpectRestored(const PtyRun& run) {
  EXPECT_TRUE(pty_test::SameSettings(run.SettingsBefore(), run.SettingsNow()));
}

TEST(TerminalFaults, ABurstOfRandomBytesAtThePrompt) {
  // Without Enter among them all 10,000 go through the line editor; with it, lines end early.
  for (const bool with_enter : {false, true}) {
    PtyRun run;
    ASSERT_TRUE(run.WaitForText(kPromptShown));
    std::mt19937 random(with_enter ? 2 : 1);
    std::string burst;
    while (burst.size() < 10000) {
      const auto byte = static_cast<char>(random() & 0xFF);
      if (byte == '\x1c') continue;  // never the break key
      if (!with_enter && byte == '\r') continue;
      // With Enter the program may end mid-burst; bytes typed after it gave the terminal back
      // are the terminal's again, and its signal characters would signal the exiting program.
      if (with_enter && (byte == '\x03' || byte == '\x1a')) continue;
      burst += byte;
    }
    run.Send(burst + "\r");
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    int code = -1;
    while (std::chrono::steady_clock::now() < deadline) {
      code = run.WaitForExit(std::chrono::milliseconds(500));
      if (run.Exited()) break;
      run.Send(" \r");  // still waiting for an Enter, or for its final key
    }
    EXPECT_TRUE(code == 0 || code == 106) << "exit " << code;
    ExpectRestored(run);
  }
}

TEST(TerminalFaults, ResizeStormsWhileTyping) {
  PtyRun run;
  ASSERT_TRUE(run.WaitForText(kPromptShown));
  std::mt19937 random(7);
  for (int i = 0; i < 300; ++i) {
    run.Resize(1 + static_cast<int>(random() % 200), 1 + static_cast<int>(random() % 60));
    if (i % 100 == 0) run.Send("1");
    if (i % 10 == 0) run.WaitUntil([] { return false; }, std::chrono::milliseconds(1));
  }
  run.Resize(1, 1);
  // The explanation is 72 characters: at 72 columns the program's own wrap after it, then
  // its line end, leave an empty row before B (the terminal alone would leave none).
  run.Resize(72, 25);
  run.Send("\r");
  ASSERT_TRUE(run.WaitForText(exercise_texts::kExplanation)) << run.Output().substr(0, 400);
  run.Send(" ");
  EXPECT_EQ(run.WaitForExit(), 0);
  ExpectRestored(run);
  const std::vector<std::string> rows = run.Rows();
  const auto explanation = std::find(rows.begin(), rows.end(), exercise_texts::kExplanation);
  ASSERT_LT(explanation + 2, rows.end()) << run.Output().substr(0, 400);
  EXPECT_EQ(explanation[1], "");
  EXPECT_FALSE(exercise_texts::Numbers(explanation[2]).empty());  // B of 100 elements
}

TEST(TerminalFaults, ClosedUnderTheWaitingProgram) {
  PtyRun run;
  ASSERT_TRUE(run.WaitForText(kPromptShown));
  run.Send("3\r");
  ASSERT_TRUE(run.WaitForText(kExplanationEnd));
  const long before = run.CpuTicks();
  if (before < 0) GTEST_SKIP() << "no /proc here to read the program's CPU time from";
  usleep(500 * 1000);
  EXPECT_LE(run.CpuTicks() - before, 2) << "it uses the CPU while it waits";
  run.Hangup();
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(run.WaitForExit(std::chrono::seconds(1)), 129);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
}

}  // namespace
