// The program entry: the command line, then the platform's entry (the user's terminal, the
// Windows console or a web page, which the build picks): the exercise on its device with the
// command line's options, or the end of the command line's own answer.
#include "console/device_entry.h"
#include "console/screen_model.h"
#include "main/options.h"
#include "main/program.h"
#include "messages/exit_codes.h"
#include "messages/messages.h"
#include "runtime/runtime.h"

namespace {

// Static storage: the model holds the cells of the largest screen.
console::ScreenModel screen;

int RunExercise(console::Device& device, const console::RunOptions& options) {
  screen.Resize(device.Size());
  runtime::StandardOutputReport report;
  return exercise::RunProgram(device, screen, report, options);
}

}  // namespace

int main(int argc, char** argv) {
  const exercise::CommandLine command_line = exercise::ReadCommandLine(argc, argv);
  // The version line is no message: it needs no catalogue.
  if (command_line.action != exercise::CommandLine::Action::kVersion) {
    messages::Start(argc > 0 ? argv[0] : nullptr);
  }
  const console::RunOptions options = exercise::DecideRun(command_line);
  return console::RunOnPlatformDevice(screen, options, &RunExercise);
}
