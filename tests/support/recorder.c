/* The record store shared by every stand-in library of a process, and the
 * optional log file that lets a parent process see what a child's stand-ins
 * did: one line per event, appended with a single write so that lines from
 * concurrent callers never interleave. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <stddef.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "probe.h"

/* capture.S addresses the fields by these offsets. */
_Static_assert(offsetof(ProbeRegs, gpr) == 0, "gpr");
_Static_assert(offsetof(ProbeRegs, rax) == 48, "rax");
_Static_assert(offsetof(ProbeRegs, xmm) == 56, "xmm");
_Static_assert(offsetof(ProbeRegs, stack) == 184, "stack");
_Static_assert(sizeof(ProbeRegs) == 184 + 8 * PROBE_STACK_WORDS, "ProbeRegs");
_Static_assert(offsetof(ProbeResult, rdx) == 8, "rdx");
_Static_assert(offsetof(ProbeResult, xmm0) == 16, "xmm0");
_Static_assert(offsetof(ProbeResult, xmm1) == 32, "xmm1");
_Static_assert(sizeof(ProbeResult) == 48, "ProbeResult");

static ProbeRecord records[PROBE_MAX_RECORDS];
static unsigned record_count; /* atomic: one slot is claimed per call */

static char opens[PROBE_MAX_OPENS][64];
static unsigned open_count; /* atomic */

static ProbeResult result; /* read by every call; set only between calls */
static int result_set;

static void log_line(const char *kind, const char *a, const char *b) {
  const char *path = getenv("QNT_PROBE_LOG");
  if (path == NULL || path[0] == '\0') return;
  char line[512];
  int n = snprintf(line, sizeof line, "%s %s %s\n", kind, a, b);
  if (n <= 0 || (size_t)n >= sizeof line) return;
  int fd = open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return;
  ssize_t w = write(fd, line, (size_t)n);
  (void)w;
  close(fd);
}

static void copy_name(char *dst, size_t size, const char *src) {
  strncpy(dst, src != NULL ? src : "", size - 1);
  dst[size - 1] = '\0';
}

void probe_default_result(ProbeResult *r) {
  memset(r, 0, sizeof *r);
  r->rax = PROBE_DEFAULT_RAX;
  r->rdx = PROBE_DEFAULT_RDX;
  double x0 = PROBE_DEFAULT_XMM0, x1 = PROBE_DEFAULT_XMM1;
  memcpy(r->xmm0, &x0, sizeof x0);
  memcpy(r->xmm1, &x1, sizeof x1);
}

void probe_record(const char *lib, const char *link, const ProbeRegs *regs, ProbeResult *out) {
  unsigned i = __atomic_fetch_add(&record_count, 1, __ATOMIC_ACQ_REL);
  if (i < PROBE_MAX_RECORDS) {
    ProbeRecord *r = &records[i];
    copy_name(r->lib, sizeof r->lib, lib);
    copy_name(r->link, sizeof r->link, link);
    r->regs = *regs;
  }
  log_line("call", lib, link);
  if (__atomic_load_n(&result_set, __ATOMIC_ACQUIRE))
    *out = result;
  else
    probe_default_result(out);
}

void probe_opened(const char *lib) {
  /* lib is the stand-in's own probe_lib_name, so the object holding it is
   * the stand-in, and that object's name is the path it was opened by. */
  Dl_info info;
  const char *path = "?";
  if (dladdr(lib, &info) != 0 && info.dli_fname != NULL) path = info.dli_fname;
  unsigned i = __atomic_fetch_add(&open_count, 1, __ATOMIC_ACQ_REL);
  if (i < PROBE_MAX_OPENS) copy_name(opens[i], sizeof opens[i], lib);
  log_line("open", lib, path);
}

void probe_set_result(const ProbeResult *r) {
  result = *r;
  __atomic_store_n(&result_set, 1, __ATOMIC_RELEASE);
}

unsigned probe_count(void) { return __atomic_load_n(&record_count, __ATOMIC_ACQUIRE); }

const ProbeRecord *probe_at(unsigned i) {
  return i < probe_count() && i < PROBE_MAX_RECORDS ? &records[i] : NULL;
}

void probe_reset(void) {
  __atomic_store_n(&record_count, 0, __ATOMIC_RELEASE);
  __atomic_store_n(&result_set, 0, __ATOMIC_RELEASE);
  memset(records, 0, sizeof records);
}

unsigned probe_open_count(void) { return __atomic_load_n(&open_count, __ATOMIC_ACQUIRE); }

const char *probe_open_at(unsigned i) {
  return i < probe_open_count() && i < PROBE_MAX_OPENS ? opens[i] : NULL;
}
