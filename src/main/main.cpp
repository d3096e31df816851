// The program entry: the exercise on the user's terminal.
#include <unistd.h>

#include "console/screen_model.h"
#include "console/terminal_device.h"
#include "main/program.h"
#include "runtime/runtime.h"

int main() {
  console::TerminalDevice terminal;
  if (!terminal.Open()) {
    constexpr char kNoTerminal[] = "array-exercise: no terminal to run on (cannot open /dev/tty)\n";
    [[maybe_unused]] const ssize_t ignored =
        write(STDERR_FILENO, kNoTerminal, sizeof kNoTerminal - 1);
    return 1;
  }
  console::ScreenModel screen(terminal.Size());
  runtime::StandardOutputReport report;
  return exercise::RunProgram(terminal, screen, report);
}
