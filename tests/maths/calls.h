/* What the end-to-end programs share: the integer type and the names of the
 * integer model each build is for, the layer choice, and the printing of
 * results to full precision (both builds of a program must print the same
 * bytes). */
#ifndef QNT_TESTS_CALLS_H
#define QNT_TESTS_CALLS_H

#include <stdint.h>
#include <stdio.h>

#ifdef QNT_ILP64
typedef int64_t qint;
#else
typedef int32_t qint;
#endif
typedef const qint cint;

/* Through the library the 64-bit integer model is reached by the "_64"
 * names; the real 64-bit libraries use the plain ones. */
#if defined(QNT_ILP64) && !defined(QNT_DIRECT)
#define F(name) name##_64_ /* Fortran names */
#define C(name) name##_64  /* C names: CBLAS, LAPACKE */
#else
#define F(name) name##_
#define C(name) name
#endif

int QNT_Set_Threading_Layer(int code);

/* Through the library: the sequential layer, which needs no runtime. */
static inline void choose_layers(void) {
#ifndef QNT_DIRECT
  QNT_Set_Threading_Layer(1);
#endif
}

static inline void print_doubles(const char *what, long long info, const double *v, int n) {
  printf("%s (info %lld):", what, info);
  for (int i = 0; i < n; ++i) printf(" %.17g", v[i]);
  printf("\n");
}

static inline void print_floats(const char *what, long long info, const float *v, int n) {
  printf("%s (info %lld):", what, info);
  for (int i = 0; i < n; ++i) printf(" %.9g", v[i]);
  printf("\n");
}

#endif
