/* A stand-in sibling library with real maths behind it. Every link name of
 * the tables is a routine that jumps to the real routine of the same role
 * (see the generator's forwarders mode); this constructor finds them.
 *
 * The real libraries are opened privately and with RTLD_DEEPBIND, so that
 * their internal calls (dgemm_, lsame_, xerbla_ ...) bind inside them and
 * never land in libqnt_rt.so.2's trampolines of the same names. Link names
 * ending in "_64" are served by the 64-bit-integer builds. */
#define _GNU_SOURCE
#include <ctype.h>
#include <dlfcn.h>
#include <link.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

struct ForwardRecord {
  const char *link;
  void **slot;
};
extern const struct ForwardRecord qnt_forward_table[];
extern const uint64_t qnt_forward_count;

enum { kMaxBackends = 16, kMaxName = 128 };

/* Backends, tried in order: colon-separated paths fixed at build time. */
static void *lp64[kMaxBackends], *ilp64[kMaxBackends];

static void open_backends(const char *paths, void **handles) {
  char list[4096];
  snprintf(list, sizeof list, "%s", paths);
  int n = 0;
  for (char *save = NULL, *p = strtok_r(list, ":", &save); p && n < kMaxBackends;
       p = strtok_r(NULL, ":", &save)) {
    void *h = dlopen(p, RTLD_NOW | RTLD_LOCAL | RTLD_DEEPBIND);
    if (h != NULL) handles[n++] = h;
  }
}

/* The real library's name for a link name: C names as they are, Fortran
 * names in lower case with a trailing underscore and without the suite's
 * "qnt_" prefix, "_64" dropped. */
static int real_name(const char *link, char *out, size_t size) {
  size_t n = strlen(link);
  int wide = n > 3 && strcmp(link + n - 3, "_64") == 0;
  if (wide) n -= 3;
  if (strncmp(link, "qnt_", 4) == 0) link += 4, n -= 4;
  /* FFTW's names, C and Fortran, are the same on both sides. */
  int c_name = strncmp(link, "cblas_", 6) == 0 || strncmp(link, "LAPACKE_", 8) == 0 ||
               strncmp(link, "fftw", 4) == 0 || strncmp(link, "dfftw_", 6) == 0 ||
               strncmp(link, "sfftw_", 6) == 0;
  if (n + 2 > size) n = size - 2;
  for (size_t i = 0; i < n; ++i) out[i] = c_name ? link[i] : (char)tolower((unsigned char)link[i]);
  out[n] = c_name ? '\0' : '_';
  out[n + 1] = '\0';
  return wide;
}

/* A routine the real library itself defines. A lookup through the handle
 * also searches the library's dependencies, and one of those can be
 * libqnt_rt.so.2 itself: a process that loaded it under a real library's
 * name (a link named libblas.so.3) has it answer for the real LAPACK's
 * libblas.so.3 too, and forwarding to its trampoline would loop. */
static void *own_routine(void *backend, const char *name) {
  void *f = dlsym(backend, name);
  struct link_map *own = NULL, *found = NULL;
  Dl_info info;
  if (f == NULL || dlinfo(backend, RTLD_DI_LINKMAP, &own) != 0 ||
      dladdr1(f, &info, (void **)&found, RTLD_DL_LINKMAP) == 0)
    return NULL;
  return found == own ? f : NULL;
}

/* A routine of the real libraries by its own name, from the 64-bit integer
 * builds when wide is set. */
void *forward_real(const char *name, int wide) {
  void **backends = wide ? ilp64 : lp64;
  void *f = NULL;
  for (int b = 0; b < kMaxBackends && backends[b] != NULL && f == NULL; ++b)
    f = own_routine(backends[b], name);
  return f;
}

/* Routines the stand-in implements itself where no real library has one
 * (own.c, when linked in). */
extern void *forward_own(const char *link) __attribute__((weak));

__attribute__((constructor)) static void find_real_routines(void) {
  open_backends(QNT_FORWARD_LP64, lp64);
  open_backends(QNT_FORWARD_ILP64, ilp64);
  for (uint64_t i = 0; i < qnt_forward_count; ++i) {
    const char *link = qnt_forward_table[i].link;
    char name[kMaxName];
    int wide = real_name(link, name, sizeof name);
    void *f = forward_own != NULL ? forward_own(link) : NULL;
    *qnt_forward_table[i].slot = f != NULL ? f : forward_real(name, wide);
  }
}

/* A routine no real library provides was called: the test is wrong. */
__attribute__((visibility("hidden"))) void forward_missing(const char *link) {
  fprintf(stderr, "stand-in: no real routine behind %s\n", link);
  abort();
}
