// The run-time on Windows: the clock, and the report on standard output in binary mode.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include "runtime/descriptor_io.h"
#include "runtime/runtime.h"
#include "runtime/system.h"

namespace runtime {

TimeOfDay LocalTimeOfDay() {
  SYSTEMTIME now{};
  GetLocalTime(&now);
  return {now.wHour, now.wMinute, now.wSecond, now.wMilliseconds / 10};
}

void StandardOutputReport::Write(std::span<const char> text) {
  // The report's own CR LF, not turned into CR CR LF by the text mode of the C library.
  const int mode = _setmode(1, _O_BINARY);
  const int error = WriteAll(1, text);
  if (mode != -1) _setmode(1, mode);
  if (error != 0) ReportUnwrittenReport(error, text);
}

}  // namespace runtime
