/* A stand-in for macOS's <util.h>, for building off macOS: the pseudo-terminal functions of
   openpty(3) as their manual declares them. The C library has them. */
#ifndef ARRAY_EXERCISE_MACOS_UTIL_H
#define ARRAY_EXERCISE_MACOS_UTIL_H

#include <sys/ioctl.h>
#include <sys/types.h>
#include <termios.h>

#ifdef __cplusplus
extern "C" {
#endif

int openpty(int* amaster, int* aslave, char* name, struct termios* termp, struct winsize* winp);
pid_t forkpty(int* amaster, char* name, struct termios* termp, struct winsize* winp);

#ifdef __cplusplus
}
#endif

#endif
