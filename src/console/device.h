// What the console needs of the outside world: the one seam between pure code and a real
// screen and keyboard. The terminal device implements it for a real terminal; tests script
// it.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "console/key.h"
#include "console/screen_model.h"

namespace console {

// Ends the program with an exit code and no report, unwinding to the driver so that the
// console is closed on the way: the break (255), or a signal or hang-up seen by the device.
struct ProgramEnd {
  int exitCode = 0;
};

class Device {
 public:
  virtual ~Device() = default;

  // The size of the screen at start-up.
  virtual ScreenSize Size() = 0;
  // The new size, once, after the screen changed size.
  virtual std::optional<ScreenSize> TakeNewSize() = 0;

  // Shows code page 866 bytes in one write before returning. The console has already laid
  // them out: 7, 8, 10 and 13 act as themselves, every other byte is a glyph, and a glyph in
  // the last column is always followed by 13, 10.
  virtual void Write(std::span<const std::uint8_t> bytes) = 0;
  // Blanks the whole screen and puts the cursor in the top left corner.
  virtual void ClearScreen() = 0;
  // Puts the cursor at a 0-based cell, to meet the model again after a resize.
  virtual void MoveCursor(int row, int column) = 0;

  // Waits for the next key press. Nothing, when something else came first (a break, a new
  // size): the console looks at that and asks again.
  virtual std::optional<Key> ReadKey() = 0;
  // Whether the break key was pressed (or a break signal came) since start-up.
  virtual bool BreakMarked() = 0;
  virtual void DropWaitingKeys() = 0;

  // Leaves the screen and keyboard as they were found. Called once, at every end.
  virtual void Close() = 0;
};

}  // namespace console
