/* The stand-in core library behind the strided end-to-end programs: the
 * strided vector functions they call, computed with libm, and the accuracy
 * mode. Element i of an array is at index i * increment from the pointer
 * passed, so a negative increment walks down from it. Counts and increments
 * are the 32-bit integers of the LP64 interface layer. */
#include <complex.h>
#include <math.h>

/* The index is widened to long before the multiply, so the product is formed in long rather than
   int: with i = 3 and inc = -2 the element is p[-6], and products past int's range, such as 70000
   * 40000, do not wrap in int. */
#define AT(p, i, inc) (p)[(long)(i) * (inc)]

/* Each element is read as T and stored as U, which may differ: vzAbsI takes complex input and
   gives real results, and vcCISI does the reverse. If n <= 0, nothing is written. */
#define ONE(name, T, U, expr)                                            \
  void name(int n, const T *a, int inca, U *r, int incr) {               \
    for (int i = 0; i < n; ++i) {                                        \
      T x = AT(a, i, inca);                                              \
      AT(r, i, incr) = (expr);                                           \
    }                                                                    \
  }
/* Both operands and the result each step by their own increment, so a, b and r can have different
   strides. */
#define TWO(name, T, expr)                                                     \
  void name(int n, const T *a, int inca, const T *b, int incb, T *r, int incr) { \
    for (int i = 0; i < n; ++i) {                                              \
      T x = AT(a, i, inca), y = AT(b, i, incb);                                \
      AT(r, i, incr) = (expr);                                                 \
    }                                                                          \
  }
/* The same scalar s is applied to every element. vsJnI converts s to an int order by truncation,
   so s = 2.7 gives order 2. */
#define SCALAR(name, T, expr)                                                 \
  void name(int n, const T *a, int inca, T s, T *r, int incr) {               \
    for (int i = 0; i < n; ++i) {                                             \
      T x = AT(a, i, inca);                                                   \
      AT(r, i, incr) = (expr);                                                \
    }                                                                         \
  }
/* For each element, the first output is written before the second. For vsModfI, x = -2.5 gives -2
   in r1 and -0.5 in r2. */
#define PAIR(name, T, first, second)                                              \
  void name(int n, const T *a, int inca, T *r1, int inc1, T *r2, int inc2) {      \
    for (int i = 0; i < n; ++i) {                                                 \
      T x = AT(a, i, inca);                                                       \
      AT(r1, i, inc1) = (first);                                                  \
      AT(r2, i, inc2) = (second);                                                 \
    }                                                                             \
  }
/* Worked example: with a = 2, b = 1, sa = 3, ha = 1, sb = 2 and hb = 0, the result is
   (3*2+1)/(2*1+0) = 3.5. */
#define LINEAR_FRAC(name, T)                                                        \
  void name(int n, const T *a, int inca, const T *b, int incb, T sa, T ha, T sb,    \
            T hb, T *r, int incr) {                                                 \
    for (int i = 0; i < n; ++i)                                                     \
      AT(r, i, incr) = (sa * AT(a, i, inca) + ha) / (sb * AT(b, i, incb) + hb);     \
  }

/* vcCISI computes cexpf(I * x), which is cos x + i sin x. */
ONE(vdExpI, double, double, exp(x))
ONE(vsSqrtI, float, float, sqrtf(x))
ONE(vzAbsI, double complex, double, cabs(x))
ONE(vcCISI, float, float complex, cexpf(I * x))
TWO(vdHypotI, double, hypot(x, y))
TWO(vsDivI, float, x / y)
TWO(vzMulI, double complex, x * y)
SCALAR(vdPowxI, double, pow(x, s))
SCALAR(vsJnI, float, jnf((int)s, x))
SCALAR(vzPowxI, double complex, cpow(x, s))
PAIR(vdSinCosI, double, sin(x), cos(x))
PAIR(vsModfI, float, truncf(x), x - truncf(x))
LINEAR_FRAC(vdLinearFracI, double)
LINEAR_FRAC(vsLinearFracI, float)

/* The accuracy mode: set returns the mode it replaces. */
static unsigned accuracy_mode = 0x2;

/* The mode is stored as given, with no check of its value. Passing the returned value back
   restores the old mode: starting from 2, a call with 5 returns 2, then a call with 2 returns 5. */
unsigned vmlSetMode(unsigned mode) {
  unsigned previous = accuracy_mode;
  accuracy_mode = mode;
  return previous;
}

/* The current mode is read without being changed. */
unsigned vmlGetMode(void) { return accuracy_mode; }
