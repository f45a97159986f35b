/* A register-level caller: enters a function with every argument register,
 * the vector-count register and HARNESS_STACK_WORDS outgoing stack words set exactly as a test
 * chooses, and reports what came back and what the callee left behind.
 *
 * The callee-saved registers hold HARNESS_SENTINEL_* across the call, so a
 * callee (or a trampoline in front of it) that fails to preserve one shows up
 * in HarnessOut.callee. The offsets are fixed: harness.S addresses these
 * fields by number.
 */
#ifndef QNT_TESTS_HARNESS_H
#define QNT_TESTS_HARNESS_H

#include <stddef.h>
#include <stdint.h>
#include <string.h>

#ifdef __cplusplus
extern "C" {
#endif

enum { HARNESS_STACK_WORDS = 40 };

typedef struct HarnessIn {
  uint64_t gpr[6]; /* rdi, rsi, rdx, rcx, r8, r9 */
  uint64_t rax;
  uint8_t xmm[8][16]; /* xmm0..xmm7, whole registers */
  /* stack[0] at the lowest address: the callee's first stack argument */
  uint64_t stack[HARNESS_STACK_WORDS];
} HarnessIn;

typedef struct HarnessOut {
  uint64_t rax, rdx;
  uint8_t xmm0[16], xmm1[16];
  uint64_t stack[HARNESS_STACK_WORDS]; /* the outgoing stack words after the call */
  uint64_t callee[6];                  /* rbx, rbp, r12, r13, r14, r15 after the call */
  uint64_t rsp_ok;                     /* 1 when rsp after the call equals rsp before it */
} HarnessOut;

/* rbx, rbp, r12, r13, r14, r15 during the call. */
#define HARNESS_SENTINEL_RBX 0xB0B0B0B0CAFE0001ULL
#define HARNESS_SENTINEL_RBP 0xB0B0B0B0CAFE0002ULL
#define HARNESS_SENTINEL_R12 0xB0B0B0B0CAFE0003ULL
#define HARNESS_SENTINEL_R13 0xB0B0B0B0CAFE0004ULL
#define HARNESS_SENTINEL_R14 0xB0B0B0B0CAFE0005ULL
#define HARNESS_SENTINEL_R15 0xB0B0B0B0CAFE0006ULL

/* harness.S addresses the fields by these offsets. */
#ifdef __cplusplus
#define HARNESS_LAYOUT(cond) static_assert(cond, #cond)
#else
#define HARNESS_LAYOUT(cond) _Static_assert(cond, #cond)
#endif
HARNESS_LAYOUT(offsetof(HarnessIn, rax) == 48);
HARNESS_LAYOUT(offsetof(HarnessIn, xmm) == 56);
HARNESS_LAYOUT(offsetof(HarnessIn, stack) == 184);
HARNESS_LAYOUT(offsetof(HarnessOut, xmm0) == 16);
HARNESS_LAYOUT(offsetof(HarnessOut, stack) == 48);
HARNESS_LAYOUT(offsetof(HarnessOut, callee) == 48 + 8 * HARNESS_STACK_WORDS);
HARNESS_LAYOUT(offsetof(HarnessOut, rsp_ok) == 96 + 8 * HARNESS_STACK_WORDS);

void qnt_harness_call(void *fn, const HarnessIn *in, HarnessOut *out);

/* Poisoned inputs: every integer register has a distinctive upper half and a
 * low byte with its sign bit set, every vector register a distinctive pattern
 * in all 16 bytes, every stack word a sentinel; `seed` tells calls apart. */
static inline HarnessIn harness_poisoned(uint64_t seed) {
  HarnessIn in;
  memset(&in, 0, sizeof in);
  for (int i = 0; i < 6; ++i) in.gpr[i] = (0xA5A50000ULL + seed + i) << 32 | (0x10C0u + i);
  in.rax = 0x7777777700000008ULL;
  for (int r = 0; r < 8; ++r)
    for (int b = 0; b < 16; ++b) in.xmm[r][b] = (uint8_t)(0x80 + r * 16 + b + seed);
  for (int w = 0; w < HARNESS_STACK_WORDS; ++w)
    in.stack[w] = 0x57AC000000000000ULL | (seed << 8) | (uint64_t)w;
  return in;
}

/* 1 when every callee-saved register and rsp survived the call. */
static inline int harness_preserved(const HarnessOut *out) {
  static const uint64_t sentinel[6] = {HARNESS_SENTINEL_RBX, HARNESS_SENTINEL_RBP,
                                       HARNESS_SENTINEL_R12, HARNESS_SENTINEL_R13,
                                       HARNESS_SENTINEL_R14, HARNESS_SENTINEL_R15};
  for (int i = 0; i < 6; ++i)
    if (out->callee[i] != sentinel[i]) return 0;
  return out->rsp_ok == 1;
}

#ifdef __cplusplus
}
#endif

#endif
