// The run-time on Windows: the clock, and the writes to the standard streams.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <cerrno>

#include "runtime/runtime.h"
#include "runtime/system.h"

namespace runtime {

TimeOfDay LocalTimeOfDay() {
  SYSTEMTIME now{};
  GetLocalTime(&now);
  return {now.wHour, now.wMinute, now.wSecond, now.wMilliseconds / 10};
}

int WriteToDescriptor(int fd, std::span<const char> text) {
  while (!text.empty()) {
    const unsigned size = static_cast<unsigned>(std::min<std::size_t>(text.size(), 1U << 30));
    const int written = _write(fd, text.data(), size);
    if (written > 0) {
      text = text.subspan(static_cast<std::size_t>(written));
      continue;
    }
    if (written == 0) return EIO;  // nothing taken: trying again would take nothing either
    const int error = errno;
    if (error == EINTR) continue;
    return error;
  }
  return 0;
}

void StandardOutputReport::Write(std::span<const char> text) {
  // The report's own CR LF, not turned into CR CR LF by the text mode of the C library.
  const int mode = _setmode(1, _O_BINARY);
  const int error = WriteToDescriptor(1, text);
  if (mode != -1) _setmode(1, mode);
  if (error != 0) ReportUnwrittenReport(error, text);
}

}  // namespace runtime
