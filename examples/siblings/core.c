/* A tiny core library for the example: real implementations of a few
 * service routines, found by the dispatch library under their link names. */
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

static const char kVersion[] = "example core 1.0";

int QNT_GET_MAX_THREADS(void) { return (int)sysconf(_SC_NPROCESSORS_ONLN); }

/* C form: buffer and its size. */
void QNT_Get_Version_String(char *buf, int len) {
  size_t n = strlen(kVersion) < (size_t)len ? strlen(kVersion) : (size_t)len - 1;
  memcpy(buf, kVersion, n);
  buf[n] = '\0';
}

/* Fortran form: a CHARACTER buffer with its hidden length, blank-padded. */
void QNT_GET_VERSION_STRING(char *buf, int len) {
  size_t n = strlen(kVersion) < (size_t)len ? strlen(kVersion) : (size_t)len;
  memcpy(buf, kVersion, n);
  memset(buf + n, ' ', (size_t)len - n);
}

/* Case-insensitive comparison of two single characters. */
int LSAME(const char *a, const char *b, int la, int lb) {
  (void)la;
  (void)lb;
  return (*a | 0x20) == (*b | 0x20);
}

void *QNT_malloc(size_t size, int alignment) {
  void *p = NULL;
  return posix_memalign(&p, (size_t)alignment, size) == 0 ? p : NULL;
}

void QNT_free(void *p) { free(p); }

double DSECND(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return (double)t.tv_sec + 1e-9 * (double)t.tv_nsec;
}
