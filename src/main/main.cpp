// The program entry: the exercise on the user's terminal, or on the Windows console.
#include "console/screen_model.h"
#include "main/options.h"
#include "main/program.h"
#include "runtime/runtime.h"

#if defined(_WIN32)
#include "console/windows_console_device.h"
using PlatformDevice = console::WindowsConsoleDevice;
constexpr char kNoConsole[] = "array-exercise: no console to run on (cannot open CONIN$)\n";
#else
#include "console/terminal_device.h"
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
  PlatformDevice device;
  if (!device.Open()) {
    runtime::WriteStandardError(kNoConsole);
    return 1;
  }
  screen.Resize(device.Size());
  runtime::StandardOutputReport report;
  return exercise::RunProgram(device, screen, report);
}
