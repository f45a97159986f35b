/* The C interface to LAPACK: driver and _work forms, a NaN check, real and
 * double-complex solvers, a Hermitian eigenproblem, a Cholesky factorization
 * and a unitary product, and the Fortran zgesv_ beside them. Built through
 * libqnt_rt.so.2 or directly against the real LAPACKE, with 32-bit integers
 * or (QNT_ILP64) 64-bit ones through the "_64" names. */
#include <complex.h>

#include "calls.h"

enum { RowMajor = 101, ColMajor = 102 };
qint C(LAPACKE_dgesv)(int, qint, qint, double *, qint, qint *, double *, qint);
qint C(LAPACKE_dsyev_work)(int, char, char, qint, double *, qint, double *, double *,
                             qint);
qint C(LAPACKE_dgels)(int, char, qint, qint, qint, double *, qint, double *, qint);
qint C(LAPACKE_dge_nancheck)(int, qint, qint, const double *, qint);
qint C(LAPACKE_zgesv)(int, qint, qint, double complex *, qint, qint *,
                        double complex *, qint);
void F(zgesv)(const qint *, const qint *, double complex *, const qint *, qint *,
              double complex *, const qint *, qint *);
qint C(LAPACKE_zposv)(int, char, qint, qint, double complex *, qint, double complex *, qint);
qint C(LAPACKE_zheev)(int, char, char, qint, double complex *, qint, double *);
qint C(LAPACKE_zgeqrf)(int, qint, qint, double complex *, qint, double complex *);
qint C(LAPACKE_zunmqr)(int, char, char, qint, qint, qint, const double complex *, qint,
                         const double complex *, double complex *, qint);
qint C(LAPACKE_zpotrf_work)(int, char, qint, double complex *, qint);

/* A Hermitian positive definite matrix (column-major; also its own
 * row-major conjugate) and the complex solvers and factorizations on it. */
static void hermitian(void) {
  const double complex hpd[9] = {4, 1 + 1 * I, -0.5 * I, 1 - 1 * I, 5, 2, 0.5 * I, 2, 6};
  double complex a[9], b[3] = {1, 1 * I, 2 - 1 * I};
  double w[3];
  for (int i = 0; i < 9; ++i) a[i] = hpd[i];
  qint info = C(LAPACKE_zposv)(ColMajor, 'U', 3, 1, a, 3, b, 3);
  print_doubles("LAPACKE_zposv", info, (const double *)b, 6);
  for (int i = 0; i < 9; ++i) a[i] = hpd[i];
  info = C(LAPACKE_zheev)(ColMajor, 'V', 'L', 3, a, 3, w);
  print_doubles("LAPACKE_zheev w", info, w, 3);
  print_doubles("LAPACKE_zheev v", info, (const double *)a, 18);
  for (int i = 0; i < 9; ++i) a[i] = hpd[i];
  info = C(LAPACKE_zpotrf_work)(RowMajor, 'L', 3, a, 3);
  print_doubles("LAPACKE_zpotrf_work", info, (const double *)a, 18);

  /* Q^H C from the QR factorization of a 4x3 matrix. */
  double complex qr[12], tau[3], c[8];
  for (int i = 0; i < 12; ++i) qr[i] = (i % 5 + 1) + (i % 3 - 1) * I;
  for (int i = 0; i < 8; ++i) c[i] = i - 2 * I;
  info = C(LAPACKE_zgeqrf)(ColMajor, 4, 3, qr, 4, tau);
  print_doubles("LAPACKE_zgeqrf", info, (const double *)tau, 6);
  info = C(LAPACKE_zunmqr)(ColMajor, 'L', 'C', 4, 2, 3, qr, 4, tau, c, 4);
  print_doubles("LAPACKE_zunmqr", info, (const double *)c, 16);
}

int main(void) {
  choose_layers();
  const double spd[9] = {6, 1, 2, 1, 5, 1, 2, 1, 4};
  double a[9], b[6] = {1, 2, 3, 4, 5, 6}, w[3], work[64];
  qint ipiv[3];
  for (int i = 0; i < 9; ++i) a[i] = spd[i] + (i == 5 ? 0.5 : 0);
  qint info = C(LAPACKE_dgesv)(RowMajor, 3, 2, a, 3, ipiv, b, 2);
  print_doubles("LAPACKE_dgesv", info, b, 6);
  for (int i = 0; i < 9; ++i) a[i] = spd[i];
  info = C(LAPACKE_dsyev_work)(ColMajor, 'V', 'U', 3, a, 3, w, work, 64);
  print_doubles("LAPACKE_dsyev_work w", info, w, 3);
  print_doubles("LAPACKE_dsyev_work v", info, a, 9);
  double ls[12] = {1, 1, 1, 1, 1, 2, 3, 4, 1, 4, 9, 16}, rhs[4] = {1, 3, 2, 5};
  info = C(LAPACKE_dgels)(ColMajor, 'N', 4, 3, 1, ls, 4, rhs, 4);
  print_doubles("LAPACKE_dgels", info, rhs, 3);
  double nan_in[4] = {1, 2, 0.0 / 0.0, 4};
  printf("LAPACKE_dge_nancheck: %lld %lld\n", (long long)C(LAPACKE_dge_nancheck)(ColMajor, 2, 2, spd, 3),
         (long long)C(LAPACKE_dge_nancheck)(ColMajor, 2, 2, nan_in, 2));

  double complex za[4] = {2 + 1 * I, 1, -1 * I, 3}, zb[2] = {1, 1 * I};
  info = C(LAPACKE_zgesv)(ColMajor, 2, 1, za, 2, ipiv, zb, 2);
  print_doubles("LAPACKE_zgesv", info, (const double *)zb, 4);
  double complex fa[4] = {2 + 1 * I, 1, -1 * I, 3}, fb[2] = {1, 1 * I};
  const qint two = 2, one = 1;
  F(zgesv)(&two, &one, fa, &two, ipiv, fb, &two, &info);
  print_doubles("zgesv_", info, (const double *)fb, 4);
  hermitian();
  return 0;
}
