/* Double-precision LAPACK from C with the Fortran calling convention
 * (hidden string lengths included, as a Fortran caller would pass them):
 * a linear system, a Cholesky factorization, a symmetric eigenproblem, a
 * least-squares problem and a separate factor-and-solve. Built through
 * libqnt_rt.so.2 or directly against the real LAPACK, with 32-bit integers
 * or (QNT_ILP64) 64-bit ones; the outputs of one integer model must match. */
#include <stddef.h>

#include "calls.h"

void F(dgesv)(cint *, cint *, double *, cint *, qint *, double *, cint *, qint *);
void F(dpotrf)(const char *, cint *, double *, cint *, qint *, size_t);
void F(dsyev)(const char *, const char *, cint *, double *, cint *, double *, double *, cint *,
              qint *, size_t, size_t);
void F(dgels)(const char *, cint *, cint *, cint *, double *, cint *, double *, cint *, double *,
              cint *, qint *, size_t);
void F(dgetrf)(cint *, cint *, double *, cint *, qint *, qint *);
void F(dgetrs)(const char *, cint *, cint *, const double *, cint *, const qint *, double *,
               cint *, qint *, size_t);

int main(void) {
  choose_layers();
  cint four = 4, one = 1, five = 5, three = 3;
  qint info = 0, ipiv[4];
  // Symmetric positive definite, column major.
  const double spd[16] = {10, 1, 2, 0, 1, 8, 1, 3, 2, 1, 9, 1, 0, 3, 1, 7};
  double a[16], b[4] = {1, 2, 3, 4};

  for (int i = 0; i < 16; ++i) a[i] = spd[i] + (i % 5 == 1 ? 0.5 : 0);  // not symmetric
  F(dgesv)(&four, &one, a, &four, ipiv, b, &four, &info);
  print_doubles("dgesv x", info, b, 4);
  printf("dgesv ipiv: %lld %lld %lld %lld\n", (long long)ipiv[0], (long long)ipiv[1],
         (long long)ipiv[2], (long long)ipiv[3]);

  for (int i = 0; i < 16; ++i) a[i] = spd[i];
  F(dpotrf)("Lower", &four, a, &four, &info, 5);
  print_doubles("dpotrf L", info, a, 16);

  double w[4], work[64];
  cint lwork = 64;
  for (int i = 0; i < 16; ++i) a[i] = spd[i];
  F(dsyev)("V", "U", &four, a, &four, w, work, &lwork, &info, 1, 1);
  print_doubles("dsyev w", info, w, 4);
  print_doubles("dsyev v", info, a, 16);

  // Overdetermined 5 x 3 least squares.
  double ls[15] = {1, 1, 1, 1, 1, 1, 2, 3, 4, 5, 1, 4, 9, 16, 25};
  double rhs[5] = {1, 3, 2, 5, 4};
  F(dgels)("N", &five, &three, &one, ls, &five, rhs, &five, work, &lwork, &info, 1);
  print_doubles("dgels x", info, rhs, 3);

  for (int i = 0; i < 16; ++i) a[i] = spd[i] - (i % 3);
  double c[8] = {1, 0, 0, 0, 0, 1, 0, 0};
  F(dgetrf)(&four, &four, a, &four, ipiv, &info);
  print_doubles("dgetrf", info, a, 16);
  cint two = 2;
  F(dgetrs)("T", &four, &two, a, &four, ipiv, c, &four, &info, 1);
  print_doubles("dgetrs", info, c, 8);
  return 0;
}
