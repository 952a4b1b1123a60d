// Preloaded into any SDL2 program (LD_PRELOAD): counts SDL_RenderPresent calls and stamps the first
// one, without a system call per frame, for side-by-side measurements with bench/measure_game.sh.
// SIGUSR1 appends the count so far to the report; SIGTERM and exit write the totals.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

static void (*real_present)(void*);
static long presents;
static struct timespec first;
static const char* out_path;

static void Append(const char* text, int n) {
  if (out_path == NULL) return;
  int fd = open(out_path, O_WRONLY | O_CREAT | O_APPEND, 0644);
  if (fd < 0) return;
  if (write(fd, text, (size_t)n) < 0) {
    // nothing to do: the measurement reads as missing
  }
  close(fd);
}

static void Report(void) {
  char text[128];
  int n = snprintf(text, sizeof text, "presents %ld\nfirst_present %ld.%09ld\n", presents, (long)first.tv_sec,
                   first.tv_nsec);
  Append(text, n);
  out_path = NULL;
}

static void OnMark(int sig) {
  (void)sig;
  char text[64];
  int n = snprintf(text, sizeof text, "mark %ld\n", presents);
  Append(text, n);
}

static void OnTerm(int sig) {
  (void)sig;
  Report();
  _exit(0);
}

__attribute__((constructor)) static void Start(void) {
  out_path = getenv("PRESENT_COUNTER_OUT");
  // Set before SDL starts, so SDL leaves it alone instead of turning the signal into a quit event.
  signal(SIGTERM, OnTerm);
  signal(SIGUSR1, OnMark);
  atexit(Report);
}

void SDL_RenderPresent(void* renderer) {
  if (real_present == NULL) *(void**)&real_present = dlsym(RTLD_NEXT, "SDL_RenderPresent");
  real_present(renderer);
  if (presents++ == 0) clock_gettime(CLOCK_REALTIME, &first);
}
