/* Recording stand-in libraries: what a stand-in routine saw when it was
 * entered, and what it hands back.
 *
 * Every stand-in routine jumps to a shared capture entry that stores the
 * argument registers exactly as received (full 64-bit integer registers,
 * full 128-bit vector registers) and the caller's first PROBE_STACK_WORDS stack words, then
 * loads the result registers from the current ProbeResult and returns. The
 * records live in libqnt_probe_rec.so, shared by every stand-in of a process.
 * The offsets are fixed: capture.S addresses these fields by number.
 */
#ifndef QNT_TESTS_PROBE_H
#define QNT_TESTS_PROBE_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

enum { PROBE_STACK_WORDS = 40, PROBE_MAX_RECORDS = 256, PROBE_MAX_OPENS = 64 };

typedef struct ProbeRegs {
  uint64_t gpr[6];    /* rdi, rsi, rdx, rcx, r8, r9 */
  uint64_t rax;       /* vector-register count of a variadic call, or the trampoline's target */
  uint8_t xmm[8][16]; /* xmm0..xmm7 */
  uint64_t stack[PROBE_STACK_WORDS]; /* stack[0]: the caller's first stack argument */
} ProbeRegs;

typedef struct ProbeRecord {
  char lib[64];  /* file name of the stand-in that served the call */
  char link[96]; /* the routine name it was entered under */
  ProbeRegs regs;
} ProbeRecord;

/* Loaded into rax, rdx, xmm0 and xmm1 before the stand-in routine returns. */
typedef struct ProbeResult {
  uint64_t rax, rdx;
  uint8_t xmm0[16], xmm1[16];
} ProbeResult;

/* The result every routine returns until probe_set_result changes it:
 * rax = PROBE_DEFAULT_RAX, rdx = PROBE_DEFAULT_RDX, xmm0 low double 42.5,
 * xmm1 low double -7.25, upper halves of both zero. */
#define PROBE_DEFAULT_RAX 0x5EC0DE0000000001ULL
#define PROBE_DEFAULT_RDX 0x5EC0DE0000000002ULL
#define PROBE_DEFAULT_XMM0 42.5
#define PROBE_DEFAULT_XMM1 -7.25

/* Called by the capture entry; also logs "call <lib> <link>" to the file
 * named by QNT_PROBE_LOG, when set. */
void probe_record(const char *lib, const char *link, const ProbeRegs *regs, ProbeResult *out);
/* Called by each stand-in's constructor with its own probe_lib_name; logs
 * "open <lib> <path>", the path being the one the dynamic loader opened the
 * stand-in by. */
void probe_opened(const char *lib);

void probe_set_result(const ProbeResult *result);
void probe_default_result(ProbeResult *result);
/* Records made so far, including those past PROBE_MAX_RECORDS that were
 * dropped; probe_at returns null for those. */
unsigned probe_count(void);
const ProbeRecord *probe_at(unsigned i);
void probe_reset(void);
unsigned probe_open_count(void);
const char *probe_open_at(unsigned i);

#ifdef __cplusplus
}
#endif

#endif
