/* The yardstick for the benchmark: the least a C program must do for the same run on the
 * same terminal, written in the same frames (everything since the last key read goes out in
 * one write before the next read and at the end). Not the product: small and plain.
 *
 * It opens /dev/tty, takes raw mode, clears and prompts, echoes each key, reads the length,
 * draws the numbers from the local time of day, writes the same headings and 3-character
 * fields, waits for one key with a 25 ms gap for a lone Esc, and restores the terminal.
 * UTF-8 terminals only; no editing keys but Backspace, no break key, no signals. */
#include <fcntl.h>
#include <math.h>
#include <poll.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

static int tty;
static char frame[8192];
static size_t frame_used;

static void flush(void) {
  const char* s = frame;
  size_t n = frame_used;
  frame_used = 0;
  while (n > 0) {
    ssize_t w = write(tty, s, n);
    if (w <= 0) return;
    s += w;
    n -= (size_t)w;
  }
}

static void put(const char* s, size_t n) {
  if (frame_used + n > sizeof frame) flush();
  memcpy(frame + frame_used, s, n);
  frame_used += n;
}

static void puts_tty(const char* s) { put(s, strlen(s)); }

static uint32_t seed;

static int next_element(void) {
  seed = seed * 134775813u + 1;
  double r = ((double)(int32_t)seed + 2147483648.0) / 4294967296.0;
  return (int)nearbyint(r * 10.0) - 5;
}

static void print_field(int v) {
  char field[16];
  int n = snprintf(field, sizeof field, "%3d", v);
  put(field, (size_t)n);
}

int main(void) {
  tty = open("/dev/tty", O_RDWR);
  if (tty < 0) return 1;
  struct termios saved, raw;
  tcgetattr(tty, &saved);
  raw = saved;
  raw.c_iflag &= ~(tcflag_t)(IXON | ICRNL);
  raw.c_oflag &= ~(tcflag_t)OPOST;
  raw.c_lflag &= ~(tcflag_t)(ECHO | ICANON | ISIG | IEXTEN);
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  tcsetattr(tty, TCSADRAIN, &raw);

  struct timespec now;
  struct tm local;
  clock_gettime(CLOCK_REALTIME, &now);
  localtime_r(&now.tv_sec, &local);
  seed = ((uint32_t)local.tm_sec << 24) | ((uint32_t)(now.tv_nsec / 10000000) << 16) |
         ((uint32_t)local.tm_hour << 8) | (uint32_t)local.tm_min;

  puts_tty("\033[H\033[2J\xd0\x92\xd0\xb2\xd0\xb5\xd0\xb4\xd0\xb8\xd1\x82\xd0\xb5 "
           "\xd0\xb4\xd0\xbb\xd0\xb8\xd0\xbd\xd1\x83 \xd0\xbc\xd0\xb0\xd1\x81\xd1\x81\xd0\xb8"
           "\xd0\xb2\xd0\xb0 \xd0\x90:= ");
  char line[128];
  size_t length = 0;
  for (;;) {
    char c;
    flush();
    if (read(tty, &c, 1) != 1) break;
    if (c == '\r') {
      put("\r\n", 2);
      break;
    }
    if ((c == 127 || c == 8) && length > 0) {
      --length;
      put("\b \b", 3);
    } else if (c >= '0' && c <= '9' && length < sizeof line - 1) {
      line[length++] = c;
      put(&c, 1);
    }
  }
  line[length] = '\0';
  int count = atoi(line);
  if (count > 100) count = 100;

  int a[100];
  int b[100];
  int count_b = 0;
  for (int i = 0; i < count; ++i) a[i] = next_element();
  put("\r\n", 2);
  puts_tty("\xd0\x92\xd1\x8b\xd0\xb2\xd0\xbe\xd0\xb4 \xd0\xbc\xd0\xb0\xd1\x81\xd1\x81\xd0\xb8"
           "\xd0\xb2\xd0\xb0 \xd0\x90");
  put("\r\n", 2);
  for (int i = 0; i < count; ++i) print_field(a[i]);
  put("\r\n", 2);
  put("\r\n", 2);
  puts_tty("\xd0\x92\xd1\x8b\xd0\xb2\xd0\xbe\xd0\xb4 \xd0\xbc\xd0\xb0\xd1\x81\xd1\x81\xd0\xb8"
           "\xd0\xb2\xd0\xb0 B");
  put("\r\n", 2);
  puts_tty("\xd0\x9c\xd0\xb0\xd1\x81\xd1\x81\xd0\xb8\xd0\xb2 \xd0\x92 \xd1\x81\xd0\xbe\xd0\xb7"
           "\xd0\xb4\xd0\xb0\xd0\xbd \xd0\xb8\xd0\xb7 \xd1\x8d\xd0\xbb\xd0\xb5\xd0\xbc\xd0\xb5"
           "\xd0\xbd\xd1\x82\xd0\xbe\xd0\xb2 \xd0\xbc\xd0\xb0\xd1\x81\xd1\x81\xd0\xb8\xd0\xb2"
           "\xd0\xb0 \xd0\x90 \xd0\xb2\xd1\x85\xd0\xbe\xd0\xb4\xd1\x8f\xd1\x89\xd0\xb8\xd1\x85 "
           "\xd0\xb2 \xd0\xb8\xd0\xbd\xd1\x82\xd0\xb5\xd1\x80\xd0\xb2\xd0\xb0\xd0\xbb -1<= A(i) <=2");
  put("\r\n", 2);
  for (int i = 0; i < count; ++i) {
    if (a[i] >= -1 && a[i] <= 2) b[count_b++] = a[i];
  }
  for (int i = 0; i < count_b; ++i) print_field(b[i]);

  /* One key; an Esc is alone when nothing follows within 25 ms. */
  char key[64];
  flush();
  if (read(tty, key, sizeof key) == 1 && key[0] == 27) {
    struct pollfd in = {tty, POLLIN, 0};
    if (poll(&in, 1, 25) > 0) read(tty, key, sizeof key);
  }
  tcsetattr(tty, TCSADRAIN, &saved);
  return 0;
}
