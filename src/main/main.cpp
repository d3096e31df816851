// The program entry: the exercise on the user's terminal, on the Windows console, or in a
// web page; the platform picks its device.
#include "console/screen_model.h"
#include "main/options.h"
#include "main/program.h"
#include "runtime/runtime.h"

#if defined(__EMSCRIPTEN__)
#include "web/web_device.h"
#elif defined(_WIN32)
#include "windows_console/windows_console_device.h"
using PlatformDevice = console::WindowsConsoleDevice;
constexpr char kNoConsole[] = "array-exercise: no console to run on (cannot open CONIN$)\n";
#else
#include "posix_terminal/terminal_device.h"
using PlatformDevice = console::TerminalDevice;
constexpr char kNoConsole[] = "array-exercise: no terminal to run on (cannot open /dev/tty)\n";
#endif

namespace {

// Static storage: the model holds the cells of the largest screen.
console::ScreenModel screen;

}  // namespace

int main(int argc, char** argv) {
  const exercise::CommandLine command_line = exercise::ReadCommandLine(argc, argv);
  if (command_line.action != exercise::CommandLine::Action::kRun) {
    return exercise::AnswerCommandLine(command_line);
  }
  runtime::StandardOutputReport report;
#if defined(__EMSCRIPTEN__)
  // The page's screen is always there; the page learns the exit code when the run ends.
  console::WebDevice device(screen);
  screen.Resize(device.Size());
  return console::WebDevice::Finish(exercise::RunProgram(device, screen, report));
#else
  PlatformDevice device;
  if (!device.Open()) {
#if !defined(_WIN32)
    if (device.OpenFailure() != nullptr) {  // a terminal, but not one to run on
      runtime::WriteStandardError(device.OpenFailure());
      return 1;
    }
#endif
    runtime::WriteStandardError(kNoConsole);
    return 1;
  }
  screen.Resize(device.Size());
  return exercise::RunProgram(device, screen, report);
#endif
}
