// Bounds-checked string and memory primitives and their two runtime-constraint
// handler slots. Every failure follows one order: put the destination into its
// defined state, report to the handler (message, null pointer, code), return
// the code. The checks run in a fixed order and the first failing one decides.
#include "internal.h"

// The block primitives stand in for the C library's memset and memmove, so
// their loops must not be turned back into calls of them. GCC keeps them as
// written; compilers with this attribute are told so explicitly.
#if __has_attribute(no_builtin)
#define QNT_PLAIN_LOOPS __attribute__((no_builtin))
#else
#define QNT_PLAIN_LOOPS
#endif

// 32-bit word access that may alias any object type.
typedef uint32_t __attribute__((may_alias)) qnt_word_t;

// Largest memory block qnt_serv_memcpy_s accepts (256 MiB).
static constexpr size_t kMemMax = 268435456;

static constexpr int kErrNull = 400;
static constexpr int kErrZero = 401;
static constexpr int kErrMax = 403;
static constexpr int kErrOverlap = 404;
static constexpr int kErrNoSpace = 406;
static constexpr int kErrUnterminated = 407;

// Null until a setter runs; a null slot acts as qnt_serv_ignore_handler_s.
static qnt_constraint_handler_t str_handler;
static qnt_constraint_handler_t mem_handler;

void qnt_serv_ignore_handler_s(const char *, void *, int) {}

static qnt_constraint_handler_t install(qnt_constraint_handler_t *slot,
                                        qnt_constraint_handler_t handler) {
  qnt_constraint_handler_t previous = *slot;
  *slot = handler ? handler : qnt_serv_ignore_handler_s;
  return previous;
}

qnt_constraint_handler_t qnt_serv_set_str_constraint_handler_s(qnt_constraint_handler_t handler) {
  return install(&str_handler, handler);
}

qnt_constraint_handler_t qnt_serv_set_mem_constraint_handler_s(qnt_constraint_handler_t handler) {
  return install(&mem_handler, handler);
}

void qnt_serv_invoke_safe_str_constraint_handler(const char *message, void *ptr, int error) {
  (str_handler ? str_handler : qnt_serv_ignore_handler_s)(message, ptr, error);
}

void qnt_serv_invoke_safe_mem_constraint_handler(const char *message, void *ptr, int error) {
  (mem_handler ? mem_handler : qnt_serv_ignore_handler_s)(message, ptr, error);
}

// Reports a string violation; the destination is already in its final state.
static int str_fail(const char *message, int error) {
  qnt_serv_invoke_safe_str_constraint_handler(message, nullptr, error);
  return error;
}

// Later string violations leave an empty string; bytes behind it stay.
static int str_clear_fail(char *dest, const char *message, int error) {
  dest[0] = '\0';
  return str_fail(message, error);
}

// Overlap test of a forward copy at position i. The lower of dest and src
// decides which walk can run into the other object: writes from `write` when
// dest is lower, reads from src otherwise (equal pointers meet at once).
static bool walk_meets(const char *dest, const char *write, const char *src, size_t i) {
  uintptr_t d = reinterpret_cast<uintptr_t>(dest);
  uintptr_t s = reinterpret_cast<uintptr_t>(src);
  if (d < s) return reinterpret_cast<uintptr_t>(write) + i == s;
  return s + i == d;
}

size_t qnt_serv_strnlen_s(const char *s, size_t dmax) {
  if (!s) return 0;
  if (dmax == 0) {
    str_fail("strnlen_s: dmax is 0", kErrZero);
    return 0;
  }
  if (dmax > kPathMax) {
    str_fail("strnlen_s: dmax exceeds max", kErrMax);
    return 0;
  }
  size_t n = 0;
  while (n < dmax && s[n] != '\0') ++n;  // never reads s[dmax]
  return n;
}

int qnt_serv_strncpy_s(char *dest, size_t dmax, const char *src, size_t slen) {
  if (!dest) return str_fail("strncpy_s: dest is null", kErrNull);
  if (dmax == 0) return str_fail("strncpy_s: dmax is 0", kErrZero);
  if (dmax > kPathMax) return str_fail("strncpy_s: dmax exceeds max", kErrMax);
  if (!src) return str_clear_fail(dest, "strncpy_s: src is null", kErrNull);
  if (slen == 0) return str_clear_fail(dest, "strncpy_s: slen is zero", kErrZero);
  if (slen > kPathMax) return str_clear_fail(dest, "strncpy_s: slen exceeds max", kErrMax);
  for (size_t i = 0; i < dmax; ++i) {
    if (walk_meets(dest, dest, src, i))
      return str_clear_fail(dest, "strncpy_s: overlapping objects", kErrOverlap);
    if (i == slen) {
      dest[i] = '\0';
      return 0;
    }
    dest[i] = src[i];
    if (dest[i] == '\0') return 0;
  }
  return str_clear_fail(dest, "strncpy_s: not enough space for src", kErrNoSpace);
}

int qnt_serv_strncat_s(char *dest, size_t dmax, const char *src, size_t slen) {
  if (!dest) return str_fail("strncat_s: dest is null", kErrNull);
  if (!src) return str_fail("strncat_s: src is null", kErrNull);
  if (slen > kPathMax) return str_fail("strncat_s: slen exceeds max", kErrMax);
  if (dmax == 0) return str_fail("strncat_s: dmax is 0", kErrZero);
  if (dmax > kPathMax) return str_fail("strncat_s: dmax exceeds max", kErrMax);
  // Walking the destination runs into the source only when dest is lower.
  const bool dest_below = reinterpret_cast<uintptr_t>(dest) < reinterpret_cast<uintptr_t>(src);
  size_t k = 0;
  for (; k < dmax && dest[k] != '\0'; ++k) {
    if (dest_below && dest + k == src)
      return str_clear_fail(dest, "strncat_s: overlapping objects", kErrOverlap);
  }
  if (k == dmax) return str_clear_fail(dest, "strncat_s: dest unterminated", kErrUnterminated);
  char *end = dest + k;
  size_t room = dmax - k;  // at least 1: end holds the terminator
  for (size_t j = 0; j < room; ++j) {
    if (walk_meets(dest, end, src, j))
      return str_clear_fail(dest, "strncat_s: overlapping objects", kErrOverlap);
    if (j == slen) {
      end[j] = '\0';
      return 0;
    }
    end[j] = src[j];
    if (end[j] == '\0') return 0;
  }
  return str_clear_fail(dest, "strncat_s: not enough space for src", kErrNoSpace);
}

// Reports a memory violation; the destination is already in its final state.
static int mem_fail(const char *message, int error) {
  qnt_serv_invoke_safe_mem_constraint_handler(message, nullptr, error);
  return error;
}

// Later memory violations leave the whole destination zero. dmax <= kMemMax.
static int mem_clear_fail(void *dest, size_t dmax, const char *message, int error) {
  qnt_serv_mem_prim_set(dest, static_cast<uint32_t>(dmax), 0);
  return mem_fail(message, error);
}

int qnt_serv_memcpy_s(void *dest, size_t dmax, const void *src, size_t smax) {
  if (!dest) return mem_fail("memcpy_s: dest is NULL", kErrNull);
  if (dmax == 0) return mem_fail("memcpy_s: dmax is 0", kErrZero);
  if (dmax > kMemMax) return mem_fail("memcpy_s: dmax exceeds max", kErrMax);
  if (smax == 0) return mem_clear_fail(dest, dmax, "memcpy_s: smax is 0", kErrZero);
  if (smax > dmax) return mem_clear_fail(dest, dmax, "memcpy_s: smax exceeds dmax", kErrMax);
  if (!src) return mem_clear_fail(dest, dmax, "memcpy_s: src is NULL", kErrNull);
  uintptr_t d = reinterpret_cast<uintptr_t>(dest);
  uintptr_t s = reinterpret_cast<uintptr_t>(src);
  // The source is checked against the destination's whole size, not smax.
  if ((d > s && d < s + smax) || (s > d && s < d + dmax))
    return mem_clear_fail(dest, dmax, "memcpy_s: overlap undefined", kErrOverlap);
  qnt_serv_mem_prim_move(dest, src, static_cast<uint32_t>(smax));
  return 0;
}

QNT_PLAIN_LOOPS void qnt_serv_mem_prim_set(void *dest, uint32_t len, int value) {
  unsigned char *p = static_cast<unsigned char *>(dest);
  unsigned char byte = static_cast<unsigned char>(value);
  for (; len > 0 && (reinterpret_cast<uintptr_t>(p) & 3) != 0; --len) *p++ = byte;
  qnt_word_t word = 0x01010101u * byte;
  qnt_word_t *w = reinterpret_cast<qnt_word_t *>(p);
  uint32_t words = len / 4;
  for (; words >= 16; words -= 16, w += 16)
    for (int i = 0; i < 16; ++i) w[i] = word;
  for (; words > 0; --words) *w++ = word;
  p = reinterpret_cast<unsigned char *>(w);
  for (len &= 3; len > 0; --len) *p++ = byte;
}

// Both addresses can reach a 4-byte boundary together only when their two
// lowest bits agree; blocks of up to four bytes are not worth aligning.
static bool bytes_only(uintptr_t a, uintptr_t b, uint32_t len) {
  return ((a ^ b) & 3) != 0 || len <= 4;
}

// Ascending copy, for dest below src: each write lands below every byte
// still to be read.
QNT_PLAIN_LOOPS static void move_up(unsigned char *d, const unsigned char *s, uint32_t len) {
  uintptr_t da = reinterpret_cast<uintptr_t>(d), sa = reinterpret_cast<uintptr_t>(s);
  if (((da | sa) & 3) != 0) {
    if (bytes_only(da, sa, len)) {
      for (; len > 0; --len) *d++ = *s++;
      return;
    }
    for (; (reinterpret_cast<uintptr_t>(d) & 3) != 0; --len) *d++ = *s++;
  }
  qnt_word_t *dw = reinterpret_cast<qnt_word_t *>(d);
  const qnt_word_t *sw = reinterpret_cast<const qnt_word_t *>(s);
  for (uint32_t words = len / 4; words > 0; --words) *dw++ = *sw++;
  d = reinterpret_cast<unsigned char *>(dw);
  s = reinterpret_cast<const unsigned char *>(sw);
  for (len &= 3; len > 0; --len) *d++ = *s++;
}

// Descending copy from the end addresses, for dest at or above src: each
// write lands above every byte still to be read.
QNT_PLAIN_LOOPS static void move_down(unsigned char *d, const unsigned char *s, uint32_t len) {
  unsigned char *de = d + len;
  const unsigned char *se = s + len;
  uintptr_t da = reinterpret_cast<uintptr_t>(de), sa = reinterpret_cast<uintptr_t>(se);
  if (((da | sa) & 3) != 0) {
    if (bytes_only(da, sa, len)) {
      for (; len > 0; --len) *--de = *--se;
      return;
    }
    for (; (reinterpret_cast<uintptr_t>(de) & 3) != 0; --len) *--de = *--se;
  }
  qnt_word_t *dw = reinterpret_cast<qnt_word_t *>(de);
  const qnt_word_t *sw = reinterpret_cast<const qnt_word_t *>(se);
  for (uint32_t words = len / 4; words > 0; --words) *--dw = *--sw;
  de = reinterpret_cast<unsigned char *>(dw);
  se = reinterpret_cast<const unsigned char *>(sw);
  for (len &= 3; len > 0; --len) *--de = *--se;
}

void qnt_serv_mem_prim_move(void *dest, const void *src, uint32_t len) {
  unsigned char *d = static_cast<unsigned char *>(dest);
  const unsigned char *s = static_cast<const unsigned char *>(src);
  if (reinterpret_cast<uintptr_t>(d) < reinterpret_cast<uintptr_t>(s))
    move_up(d, s, len);
  else
    move_down(d, s, len);
}
