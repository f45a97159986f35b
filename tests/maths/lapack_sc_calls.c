/* Single-real, single-complex and double-complex LAPACK from C with the
 * Fortran calling convention, plus an integer-valued auxiliary (ilaenv) and
 * the string comparison lsamen, whose caller's lengths are passed on. Built
 * through libqnt_rt.so.2 or directly against the real LAPACK, with 32-bit
 * integers or (QNT_ILP64) 64-bit ones through the "_64" names. */
#include <complex.h>
#include <stddef.h>

#include "calls.h"

void F(sgesv)(cint *, cint *, float *, cint *, qint *, float *, cint *, qint *);
void F(ssyev)(const char *, const char *, cint *, float *, cint *, float *, float *, cint *,
              qint *, size_t, size_t);
void F(cgesv)(cint *, cint *, float complex *, cint *, qint *, float complex *, cint *,
              qint *);
void F(cheev)(const char *, const char *, cint *, float complex *, cint *, float *,
              float complex *, cint *, float *, qint *, size_t, size_t);
void F(zgetrf)(cint *, cint *, double complex *, cint *, qint *, qint *);
void F(zgetrs)(const char *, cint *, cint *, const double complex *, cint *, const qint *,
               double complex *, cint *, qint *, size_t);
qint F(ilaenv)(cint *, const char *, const char *, cint *, cint *, cint *, cint *, size_t,
                 size_t);
qint F(lsamen)(cint *, const char *, const char *, size_t, size_t);

int main(void) {
  choose_layers();
  cint three = 3, one = 1, lwork = 64;
  qint info = 0, ipiv[3];
  const float spd[9] = {6, 1, 2, 1, 5, 1, 2, 1, 4};
  float a[9], b[3] = {1, 2, 3}, w[3], work[64], rwork[64];
  for (int i = 0; i < 9; ++i) a[i] = spd[i] + (i == 1 ? 0.25f : 0);
  F(sgesv)(&three, &one, a, &three, ipiv, b, &three, &info);
  print_floats("sgesv", info, b, 3);
  for (int i = 0; i < 9; ++i) a[i] = spd[i];
  F(ssyev)("V", "L", &three, a, &three, w, work, &lwork, &info, 1, 1);
  print_floats("ssyev w", info, w, 3);
  print_floats("ssyev v", info, a, 9);

  float complex ca[9], cb[3] = {1 + 1 * I, 2, -1 * I}, cwork[64];
  for (int i = 0; i < 9; ++i) ca[i] = spd[i] + (i % 4 == 1 ? 0.5f * I : -0.5f * I * (i % 4 == 3));
  F(cgesv)(&three, &one, ca, &three, ipiv, cb, &three, &info);
  print_floats("cgesv", info, (const float *)cb, 6);
  // Hermitian: real diagonal, conjugate pairs off it.
  float complex h[9] = {4, 1 - 1 * I, 0, 1 + 1 * I, 3, 2 * I, 0, -2 * I, 5};
  F(cheev)("V", "U", &three, h, &three, w, cwork, &lwork, rwork, &info, 1, 1);
  print_floats("cheev w", info, w, 3);

  double complex za[9], zb[3] = {1, 1 * I, 1 - 1 * I};
  for (int i = 0; i < 9; ++i) za[i] = spd[i] + 0.25 * I * (i % 3);
  F(zgetrf)(&three, &three, za, &three, ipiv, &info);
  print_doubles("zgetrf", info, (const double *)za, 18);
  F(zgetrs)("C", &three, &one, za, &three, ipiv, zb, &three, &info, 1);
  print_doubles("zgetrs", info, (const double *)zb, 6);

  // The library hands ilaenv lengths of 1 whatever the caller passes; the
  // direct build passes the same, so the two agree.
  cint ispec = 1, big = 1000, none = -1;
  printf("ilaenv: %lld\n",
         (long long)F(ilaenv)(&ispec, "DGETRF", " ", &big, &big, &none, &none, 1, 1));
  printf("lsamen: %lld %lld\n", (long long)F(lsamen)(&three, "GEN", "gen", 3, 3),
         (long long)F(lsamen)(&three, "GEN", "GEX", 3, 3));
  return 0;
}
