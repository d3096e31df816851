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

  // Output is collected into a frame and reaches the screen in one write at Flush (or
  // sooner, when the frame is full). The console flushes before every key read and before
  // Close; a device flushes by itself before anything else lets time pass (a stop).
  //
  // Code page 866 bytes the console has already laid out: 7, 8, 10 and 13 act as
  // themselves, every other byte is a glyph, and a glyph in the last column is always
  // followed by 13, 10.
  virtual void Write(std::span<const std::uint8_t> bytes) = 0;
  // Blanks the whole screen and puts the cursor in the top left corner.
  virtual void ClearScreen() = 0;
  // Puts the cursor at a 0-based cell, to meet the model again after a resize.
  virtual void MoveCursor(int row, int column) = 0;
  // Hands the frame collected so far to the screen, in one write.
  virtual void Flush() = 0;

  // Waits for the next key press. Nothing, when something else came first (a break, a new
  // size): the console looks at that and asks again. The frame is already flushed.
  virtual std::optional<Key> ReadKey() = 0;
  // Whether the break key was pressed (or a break signal came) since start-up.
  virtual bool BreakMarked() = 0;
  virtual void DropWaitingKeys() = 0;

  // Leaves the screen and keyboard as they were found, the frame flushed first (as far as
  // the screen still takes it). Called once, at every end; never throws.
  virtual void Close() = 0;
};

}  // namespace console
