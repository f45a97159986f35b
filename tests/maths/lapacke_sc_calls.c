/* The C interface to LAPACK in single real, single complex and double
 * complex, with a NaN check and a layout transposition. Built through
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
#else
#define E(name) name
#endif

enum { RowMajor = 101, ColMajor = 102 };
lapint E(LAPACKE_sgesv)(int, lapint, lapint, float *, lapint, lapint *, float *, lapint);
lapint E(LAPACKE_ssyev)(int, char, char, lapint, float *, lapint, float *);
lapint E(LAPACKE_cgesv)(int, lapint, lapint, float complex *, lapint, lapint *, float complex *,
                        lapint);
lapint E(LAPACKE_cheev_work)(int, char, char, lapint, float complex *, lapint, float *,
                             float complex *, lapint, float *);
lapint E(LAPACKE_zgetrf)(int, lapint, lapint, double complex *, lapint, lapint *);
lapint E(LAPACKE_sge_nancheck)(int, lapint, lapint, const float *, lapint);
void E(LAPACKE_cge_trans)(int, lapint, lapint, const float complex *, lapint, float complex *,
                          lapint);

int QNT_Set_Threading_Layer(int code);

static void printf_(const char *what, const float *v, int n, lapint info) {
  printf("%s (info %lld):", what, (long long)info);
  for (int i = 0; i < n; ++i) printf(" %.9g", v[i]);
  printf("\n");
}

int main(void) {
#ifndef QNT_DIRECT
  QNT_Set_Threading_Layer(1);
#endif
  const float spd[9] = {6, 1, 2, 1, 5, 1, 2, 1, 4};
  float a[9], b[3] = {1, 2, 3}, w[3], rwork[16];
  lapint ipiv[3];
  for (int i = 0; i < 9; ++i) a[i] = spd[i] + (i == 2 ? 0.5f : 0);
  lapint info = E(LAPACKE_sgesv)(ColMajor, 3, 1, a, 3, ipiv, b, 3);
  printf_("LAPACKE_sgesv", b, 3, info);
  for (int i = 0; i < 9; ++i) a[i] = spd[i];
  info = E(LAPACKE_ssyev)(RowMajor, 'V', 'L', 3, a, 3, w);
  printf_("LAPACKE_ssyev", w, 3, info);

  float complex ca[4] = {3 + 1 * I, 1, 1 * I, 2}, cb[2] = {1, 2 - 1 * I}, cwork[16];
  info = E(LAPACKE_cgesv)(ColMajor, 2, 1, ca, 2, ipiv, cb, 2);
  printf_("LAPACKE_cgesv", (const float *)cb, 4, info);
  float complex h[4] = {2, 1 + 1 * I, 1 - 1 * I, 3};
  info = E(LAPACKE_cheev_work)(ColMajor, 'V', 'L', 2, h, 2, w, cwork, 16, rwork);
  printf_("LAPACKE_cheev_work", w, 2, info);

  double complex za[4] = {2 + 1 * I, 1, -1 * I, 3};
  info = E(LAPACKE_zgetrf)(RowMajor, 2, 2, za, 2, ipiv);
  printf_("LAPACKE_zgetrf", (const float *)0, 0, info);
  printf("LAPACKE_zgetrf lu: %.17g %.17g %.17g %.17g\n", creal(za[0]), cimag(za[0]), creal(za[3]),
         cimag(za[3]));
  float nan_in[4] = {1, 2, 0.0f / 0.0f, 4};
  printf("LAPACKE_sge_nancheck: %lld %lld\n",
         (long long)E(LAPACKE_sge_nancheck)(ColMajor, 2, 2, spd, 3),
         (long long)E(LAPACKE_sge_nancheck)(RowMajor, 2, 2, nan_in, 2));
  float complex in[6] = {1, 2, 3 * I, 4, 5, 6 * I}, out[6] = {0};
  E(LAPACKE_cge_trans)(RowMajor, 2, 3, in, 3, out, 2);
  printf_("LAPACKE_cge_trans", (const float *)out, 12, 0);
  return 0;
}
