/* The C interface to LAPACK: driver and _work forms, a NaN check, real and
 * double-complex solvers, and the Fortran zgesv_ beside them. Built through
 * libqnt_rt.so.2 or directly against the real LAPACKE, with 32-bit integers
 * or (QNT_ILP64) 64-bit ones through the "_64" names. */
#include <complex.h>
#include <stdint.h>
#include <stdio.h>

#ifdef QNT_ILP64
typedef int64_t lapint;
#else
typedef int32_t lapint;
#endif
#if defined(QNT_ILP64) && !defined(QNT_DIRECT)
#define E(name) name##_64
#define F(name) name##_64_
#else
#define E(name) name
#define F(name) name##_
#endif

enum { RowMajor = 101, ColMajor = 102 };
lapint E(LAPACKE_dgesv)(int, lapint, lapint, double *, lapint, lapint *, double *, lapint);
lapint E(LAPACKE_dsyev_work)(int, char, char, lapint, double *, lapint, double *, double *,
                             lapint);
lapint E(LAPACKE_dgels)(int, char, lapint, lapint, lapint, double *, lapint, double *, lapint);
lapint E(LAPACKE_dge_nancheck)(int, lapint, lapint, const double *, lapint);
lapint E(LAPACKE_zgesv)(int, lapint, lapint, double complex *, lapint, lapint *,
                        double complex *, lapint);
void F(zgesv)(const lapint *, const lapint *, double complex *, const lapint *, lapint *,
              double complex *, const lapint *, lapint *);

int QNT_Set_Threading_Layer(int code);

static void print(const char *what, const double *v, int n, lapint info) {
  printf("%s (info %lld):", what, (long long)info);
  for (int i = 0; i < n; ++i) printf(" %.17g", v[i]);
  printf("\n");
}

int main(void) {
#ifndef QNT_DIRECT
  QNT_Set_Threading_Layer(1);
#endif
  const double spd[9] = {6, 1, 2, 1, 5, 1, 2, 1, 4};
  double a[9], b[6] = {1, 2, 3, 4, 5, 6}, w[3], work[64];
  lapint ipiv[3];
  for (int i = 0; i < 9; ++i) a[i] = spd[i] + (i == 5 ? 0.5 : 0);
  lapint info = E(LAPACKE_dgesv)(RowMajor, 3, 2, a, 3, ipiv, b, 2);
  print("LAPACKE_dgesv", b, 6, info);
  for (int i = 0; i < 9; ++i) a[i] = spd[i];
  info = E(LAPACKE_dsyev_work)(ColMajor, 'V', 'U', 3, a, 3, w, work, 64);
  print("LAPACKE_dsyev_work w", w, 3, info);
  print("LAPACKE_dsyev_work v", a, 9, info);
  double ls[12] = {1, 1, 1, 1, 1, 2, 3, 4, 1, 4, 9, 16}, rhs[4] = {1, 3, 2, 5};
  info = E(LAPACKE_dgels)(ColMajor, 'N', 4, 3, 1, ls, 4, rhs, 4);
  print("LAPACKE_dgels", rhs, 3, info);
  double nan_in[4] = {1, 2, 0.0 / 0.0, 4};
  printf("LAPACKE_dge_nancheck: %lld %lld\n", (long long)E(LAPACKE_dge_nancheck)(ColMajor, 2, 2, spd, 3),
         (long long)E(LAPACKE_dge_nancheck)(ColMajor, 2, 2, nan_in, 2));

  double complex za[4] = {2 + 1 * I, 1, -1 * I, 3}, zb[2] = {1, 1 * I};
  info = E(LAPACKE_zgesv)(ColMajor, 2, 1, za, 2, ipiv, zb, 2);
  print("LAPACKE_zgesv", (const double *)zb, 4, info);
  double complex fa[4] = {2 + 1 * I, 1, -1 * I, 3}, fb[2] = {1, 1 * I};
  const lapint two = 2, one = 1;
  F(zgesv)(&two, &one, fa, &two, ipiv, fb, &two, &info);
  print("zgesv_", (const double *)fb, 4, info);
  return 0;
}
