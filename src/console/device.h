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

  // Output is collected into a frame and reaches the screen in one write when the device is
  // about to wait (for a key that has not come yet, or in a stop), at Close, and when the
  // frame is full. The device alone decides: keys already waiting (a paste, type-ahead) are
  // read without a write between them, so their echo goes out in one piece.
  //
  // Code page 866 bytes the console has already laid out: 7, 8, 10 and 13 act as
  // themselves, every other byte is a glyph, and a glyph in the last column is always
  // followed by 13, 10.
  virtual void Write(std::span<const std::uint8_t> bytes) = 0;
  // Blanks the whole screen and puts the cursor in the top left corner.
  virtual void ClearScreen() = 0;
  // Puts the cursor at a 0-based cell, to meet the model again after a resize.
  virtual void MoveCursor(int row, int column) = 0;
  // Once, when the screen is to be drawn again from the model: someone else had it
  // meanwhile (the program was stopped and continued, say).
  virtual bool TakeRepaint() { return false; }

  // The next key press, waiting for it if it has not come (the frame goes out first). Nothing,
  // when something else came first (a break, a new size): the console looks at that and asks
  // again. Takes from the keyboard no more than the key: what follows stays there.
  virtual std::optional<Key> ReadKey() = 0;
  // Whether the break key was pressed (or a break signal came) since start-up.
  virtual bool BreakMarked() = 0;
  virtual void DropWaitingKeys() = 0;

  // Leaves the screen and keyboard as they were found, the frame flushed first (as far as
  // the screen still takes it). Called once, at every end; never throws.
  virtual void Close() = 0;
  // After Close: false when the screen or keyboard could not be left as they were found
  // (the run did not end clean, whatever it did before).
  virtual bool Restored() const { return true; }
};

}  // namespace console
