/*
 * Runs the exercise once on a console and turns each way it can end, normal return, RunError or
 * ProgramEnd, into one call of EndProgram, whose result is the exit code. The array and its length
 * are globals that EnterArray fills before PrintArray and BuildArrayB read them.
 */
#include "main/program.h"

#include "array_filter/array_filter.h"
#include "console/console.h"
#include "messages/exit_codes.h"

namespace exercise {

IntArray arrayA;
std::int16_t lengthA = 0;

namespace {

void RunExercise(console::Console& textConsole, const console::RunOptions& options) {
  textConsole.ClearScreen();
  // Each check directly follows the console operation it names, so the steps and their checks must
  // move together.
  runtime::CheckIo(runtime::Check::kDriverClearScreen);
  EnterArray(lengthA, arrayA, options.seed);
  textConsole.WriteLineEnd();
  runtime::CheckIo(runtime::Check::kDriverLineEndAfterInput);
  textConsole.WriteText(kHeadingA.View());
  runtime::CheckIo(runtime::Check::kDriverHeadingA);
  textConsole.WriteLineEnd();
  runtime::CheckIo(runtime::Check::kDriverLineEndAfterHeadingA);
  PrintArray(lengthA, arrayA);
  BuildArrayB(lengthA, arrayA);
  textConsole.ReadKey();
  runtime::CheckIo(runtime::Check::kDriverFinalKey);
}

}  // namespace

int RunProgram(console::Device& device, console::ScreenModel& screen, runtime::ReportSink& report,
               const console::RunOptions& options) {
  runtime::StartUp();
  // Clears what an earlier call in the same process left.
  arrayA = IntArray{};
  lengthA = 0;
  // Declared outside the try block because the handlers pass it to EndProgram too.
  console::Console textConsole(device, screen);
  try {
    RunExercise(textConsole, options);
    return runtime::EndProgram(textConsole, exit_codes::kSuccess, nullptr, report);
  } catch (const runtime::RunError& error) {
    return runtime::EndProgram(textConsole, error.code, &error, report);
  } catch (const console::ProgramEnd& end) {
    return runtime::EndProgram(textConsole, end.exitCode, nullptr, report);
  }
}

}  // namespace exercise
