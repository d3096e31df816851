// Writing to a file descriptor, all of it, and waiting on one: the one write loop of the
// program, used for the standard streams and by the terminal device alike.
#pragma once

#include <cstddef>
#include <span>

namespace runtime {

// Whether Wait can wait on `fd` here. Where only select() waits on a terminal (macOS, whose
// poll() refuses terminals), a descriptor from FD_SETSIZE up cannot be waited on.
bool CanWaitOn(int fd);

// Waits until `fd` can be read (or written), or `wake_fd` (-1: none; a descriptor that does
// not block) has bytes, or `timeout_ms` passed (-1: no limit). Returns what poll() or
// select() returns; `fd_ready` tells whether `fd` was ready (a hang-up counts: the read or
// write then says so). Bytes on `wake_fd` only wake: they are read and dropped.
int Wait(int fd, bool for_writing, int wake_fd, int timeout_ms, bool& fd_ready);

// What a write loop asks of its caller.
struct WriteRule {
  // Called before every try with `blocked` false, and with `blocked` true when the
  // descriptor takes nothing for now, before the wait: false ends the write there (what is
  // left is not written). May throw; nullptr: always on.
  bool (*keep_on)(void* context, bool blocked) = nullptr;
  void* context = nullptr;
  // Woken as well while waiting for the descriptor (see Wait); -1: none.
  int wake_fd = -1;
};

// Writes all of `bytes` to `fd`: a write interrupted by a signal is made again, one that
// would block waits until the descriptor takes more. Returns 0; or the error number of the
// write that failed (EIO for one that took nothing; its EAGAIN where the descriptor cannot
// be waited on); ECANCELED when the rule ended it. `written` (when given) is how many bytes
// went.
int WriteAll(int fd, std::span<const char> bytes, const WriteRule& rule = {},
             std::size_t* written = nullptr);

}  // namespace runtime
