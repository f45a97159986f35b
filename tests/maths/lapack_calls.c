/* Double-precision LAPACK from C with the Fortran calling convention
 * (hidden string lengths included, as a Fortran caller would pass them):
 * a linear system, a Cholesky factorization, a symmetric eigenproblem, a
 * least-squares problem and a separate factor-and-solve. Built through
 * libqnt_rt.so.2 or directly against the real LAPACK, with 32-bit integers
 * or (QNT_ILP64) 64-bit ones; the outputs of one integer model must match. */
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

void F(dgesv)(cint *, cint *, double *, cint *, lapint *, double *, cint *, lapint *);
void F(dpotrf)(const char *, cint *, double *, cint *, lapint *, size_t);
void F(dsyev)(const char *, const char *, cint *, double *, cint *, double *, double *, cint *,
              lapint *, size_t, size_t);
void F(dgels)(const char *, cint *, cint *, cint *, double *, cint *, double *, cint *, double *,
              cint *, lapint *, size_t);
void F(dgetrf)(cint *, cint *, double *, cint *, lapint *, lapint *);
void F(dgetrs)(const char *, cint *, cint *, const double *, cint *, const lapint *, double *,
               cint *, lapint *, size_t);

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
  cint four = 4, one = 1, five = 5, three = 3;
  lapint info = 0, ipiv[4];
  // Symmetric positive definite, column major.
  const double spd[16] = {10, 1, 2, 0, 1, 8, 1, 3, 2, 1, 9, 1, 0, 3, 1, 7};
  double a[16], b[4] = {1, 2, 3, 4};

  for (int i = 0; i < 16; ++i) a[i] = spd[i] + (i % 5 == 1 ? 0.5 : 0);  // not symmetric
  F(dgesv)(&four, &one, a, &four, ipiv, b, &four, &info);
  print("dgesv x", b, 4, info);
  printf("dgesv ipiv: %lld %lld %lld %lld\n", (long long)ipiv[0], (long long)ipiv[1],
         (long long)ipiv[2], (long long)ipiv[3]);

  for (int i = 0; i < 16; ++i) a[i] = spd[i];
  F(dpotrf)("Lower", &four, a, &four, &info, 5);
  print("dpotrf L", a, 16, info);

  double w[4], work[64];
  cint lwork = 64;
  for (int i = 0; i < 16; ++i) a[i] = spd[i];
  F(dsyev)("V", "U", &four, a, &four, w, work, &lwork, &info, 1, 1);
  print("dsyev w", w, 4, info);
  print("dsyev v", a, 16, info);

  // Overdetermined 5 x 3 least squares.
  double ls[15] = {1, 1, 1, 1, 1, 1, 2, 3, 4, 5, 1, 4, 9, 16, 25};
  double rhs[5] = {1, 3, 2, 5, 4};
  F(dgels)("N", &five, &three, &one, ls, &five, rhs, &five, work, &lwork, &info, 1);
  print("dgels x", rhs, 3, info);

  for (int i = 0; i < 16; ++i) a[i] = spd[i] - (i % 3);
  double c[8] = {1, 0, 0, 0, 0, 1, 0, 0};
  F(dgetrf)(&four, &four, a, &four, ipiv, &info);
  print("dgetrf", a, 16, info);
  cint two = 2;
  F(dgetrs)("T", &four, &two, a, &four, ipiv, c, &four, &info, 1);
  print("dgetrs", c, 8, info);
  return 0;
}
