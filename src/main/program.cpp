#include "main/program.h"

#include "array_filter/array_filter.h"
#include "console/console.h"

namespace exercise {

IntArray arrayA;
std::int16_t lengthA = 0;

namespace {

constexpr std::uint16_t kCheckSegment = 0x0001;

void RunExercise(console::Console& crt) {
  crt.ClearScreen();
  runtime::CheckIo(kCheckSegment);
  EnterArray(lengthA, arrayA);
  crt.WriteLineEnd();
  runtime::CheckIo(kCheckSegment);
  crt.WriteText(kHeadingA.View());
  runtime::CheckIo(kCheckSegment);
  crt.WriteLineEnd();
  runtime::CheckIo(kCheckSegment);
  PrintArray(lengthA, arrayA);
  BuildArrayB(lengthA, arrayA);
  crt.ReadKey();
  runtime::CheckIo(kCheckSegment);
}

}  // namespace

int RunProgram(console::Device& device, console::ScreenModel& screen, runtime::ReportSink& report) {
  runtime::StartUp();
  arrayA = IntArray{};
  lengthA = 0;
  console::Console crt(device, screen);
  try {
    RunExercise(crt);
    return runtime::EndProgram(crt, 0, nullptr, report);
  } catch (const runtime::RunError& error) {
    return runtime::EndProgram(crt, error.code, &error, report);
  } catch (const console::ProgramEnd& end) {
    return runtime::EndProgram(crt, end.exitCode, nullptr, report);
  }
}

}  // namespace exercise
