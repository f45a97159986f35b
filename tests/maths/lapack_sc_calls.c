/* Single-real, single-complex and double-complex LAPACK from C with the
 * Fortran calling convention, plus an integer-valued auxiliary (ilaenv) and
 * the string comparison lsamen, whose caller's lengths are passed on. Built
 * through libqnt_rt.so.2 or directly against the real LAPACK, with 32-bit
 * integers or (QNT_ILP64) 64-bit ones through the "_64" names. */
#include <complex.h>
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>

#ifdef QNT_ILP64
typedef int64_t lapint;
#else
typedef int32_t lapint;
#endif
#if defined(QNT_ILP64) && !defined(QNT_DIRECT)
#define F(name) name##_64_
#else
#define F(name) name##_
#endif
typedef const lapint cint;

void F(sgesv)(cint *, cint *, float *, cint *, lapint *, float *, cint *, lapint *);
void F(ssyev)(const char *, const char *, cint *, float *, cint *, float *, float *, cint *,
              lapint *, size_t, size_t);
void F(cgesv)(cint *, cint *, float complex *, cint *, lapint *, float complex *, cint *,
              lapint *);
void F(cheev)(const char *, const char *, cint *, float complex *, cint *, float *,
              float complex *, cint *, float *, lapint *, size_t, size_t);
void F(zgetrf)(cint *, cint *, double complex *, cint *, lapint *, lapint *);
void F(zgetrs)(const char *, cint *, cint *, const double complex *, cint *, const lapint *,
               double complex *, cint *, lapint *, size_t);
lapint F(ilaenv)(cint *, const char *, const char *, cint *, cint *, cint *, cint *, size_t,
                 size_t);
lapint F(lsamen)(cint *, const char *, const char *, size_t, size_t);

int QNT_Set_Threading_Layer(int code);

static void printf_(const char *what, const float *v, int n, lapint info) {
  printf("%s (info %lld):", what, (long long)info);
  for (int i = 0; i < n; ++i) printf(" %.9g", v[i]);
  printf("\n");
}
static void printd(const char *what, const double *v, int n, lapint info) {
  printf("%s (info %lld):", what, (long long)info);
  for (int i = 0; i < n; ++i) printf(" %.17g", v[i]);
  printf("\n");
}

int main(void) {
#ifndef QNT_DIRECT
  QNT_Set_Threading_Layer(1);
#endif
  cint three = 3, one = 1, lwork = 64;
  lapint info = 0, ipiv[3];
  const float spd[9] = {6, 1, 2, 1, 5, 1, 2, 1, 4};
  float a[9], b[3] = {1, 2, 3}, w[3], work[64], rwork[64];
  for (int i = 0; i < 9; ++i) a[i] = spd[i] + (i == 1 ? 0.25f : 0);
  F(sgesv)(&three, &one, a, &three, ipiv, b, &three, &info);
  printf_("sgesv", b, 3, info);
  for (int i = 0; i < 9; ++i) a[i] = spd[i];
  F(ssyev)("V", "L", &three, a, &three, w, work, &lwork, &info, 1, 1);
  printf_("ssyev w", w, 3, info);
  printf_("ssyev v", a, 9, info);

  float complex ca[9], cb[3] = {1 + 1 * I, 2, -1 * I}, cwork[64];
  for (int i = 0; i < 9; ++i) ca[i] = spd[i] + (i % 4 == 1 ? 0.5f * I : -0.5f * I * (i % 4 == 3));
  F(cgesv)(&three, &one, ca, &three, ipiv, cb, &three, &info);
  printf_("cgesv", (const float *)cb, 6, info);
  // Hermitian: real diagonal, conjugate pairs off it.
  float complex h[9] = {4, 1 - 1 * I, 0, 1 + 1 * I, 3, 2 * I, 0, -2 * I, 5};
  F(cheev)("V", "U", &three, h, &three, w, cwork, &lwork, rwork, &info, 1, 1);
  printf_("cheev w", w, 3, info);

  double complex za[9], zb[3] = {1, 1 * I, 1 - 1 * I};
  for (int i = 0; i < 9; ++i) za[i] = spd[i] + 0.25 * I * (i % 3);
  F(zgetrf)(&three, &three, za, &three, ipiv, &info);
  printd("zgetrf", (const double *)za, 18, info);
  F(zgetrs)("C", &three, &one, za, &three, ipiv, zb, &three, &info, 1);
  printd("zgetrs", (const double *)zb, 6, info);

  // The library hands ilaenv lengths of 1 whatever the caller passes; the
  // direct build passes the same, so the two agree.
  cint ispec = 1, big = 1000, none = -1;
  printf("ilaenv: %lld\n",
         (long long)F(ilaenv)(&ispec, "DGETRF", " ", &big, &big, &none, &none, 1, 1));
  printf("lsamen: %lld %lld\n", (long long)F(lsamen)(&three, "GEN", "gen", 3, 3),
         (long long)F(lsamen)(&three, "GEN", "GEX", 3, 3));
  return 0;
}
