/* The C interface to LAPACK in single real, single complex and double
 * complex, with a NaN check and a layout transposition. Built through
 * libqnt_rt.so.2 or directly against the real LAPACKE, with 32-bit integers
 * or (QNT_ILP64) 64-bit ones through the "_64" names. */
#include <complex.h>

#include "calls.h"

/* Layout codes for the first argument of every LAPACKE call, row-major 101 and column-major 102. */
enum { RowMajor = 101, ColMajor = 102 };
qint C(LAPACKE_sgesv)(int, qint, qint, float *, qint, qint *, float *, qint);
qint C(LAPACKE_ssyev)(int, char, char, qint, float *, qint, float *);
qint C(LAPACKE_cgesv)(int, qint, qint, float complex *, qint, qint *, float complex *,
                        qint);
qint C(LAPACKE_cheev_work)(int, char, char, qint, float complex *, qint, float *,
                             float complex *, qint, float *);
qint C(LAPACKE_zgetrf)(int, qint, qint, double complex *, qint, qint *);
qint C(LAPACKE_sge_nancheck)(int, qint, qint, const float *, qint);
void C(LAPACKE_cge_trans)(int, qint, qint, const float complex *, qint, float complex *,
                          qint);

int main(void) {
  choose_layers();
  const float spd[9] = {6, 1, 2, 1, 5, 1, 2, 1, 4};
  float a[9], b[3] = {1, 2, 3}, w[3], rwork[16];
  qint ipiv[3];
  /* Adding 0.5 to a[2] alone (row 2, column 0 in column-major order) breaks the symmetry of spd,
     so sgesv solves a general system. */
  for (int i = 0; i < 9; ++i) a[i] = spd[i] + (i == 2 ? 0.5f : 0);
  qint info = C(LAPACKE_sgesv)(ColMajor, 3, 1, a, 3, ipiv, b, 3);
  print_floats("LAPACKE_sgesv", info, b, 3);
  for (int i = 0; i < 9; ++i) a[i] = spd[i];
  /* spd is symmetric, so reading its lower triangle row-major gives the same matrix as
     column-major; only the eigenvalues are printed. */
  info = C(LAPACKE_ssyev)(RowMajor, 'V', 'L', 3, a, 3, w);
  print_floats("LAPACKE_ssyev", info, w, 3);

  float complex ca[4] = {3 + 1 * I, 1, 1 * I, 2}, cb[2] = {1, 2 - 1 * I}, cwork[16];
  info = C(LAPACKE_cgesv)(ColMajor, 2, 1, ca, 2, ipiv, cb, 2);
  print_floats("LAPACKE_cgesv", info, (const float *)cb, 4);
  float complex h[4] = {2, 1 + 1 * I, 1 - 1 * I, 3};
  /* The _work form takes the caller's buffers: 16 complex workspace entries, passed as lwork 16,
     and rwork of 16 floats. */
  info = C(LAPACKE_cheev_work)(ColMajor, 'V', 'L', 2, h, 2, w, cwork, 16, rwork);
  print_floats("LAPACKE_cheev_work", info, w, 2);

  double complex za[4] = {2 + 1 * I, 1, -1 * I, 3};
  info = C(LAPACKE_zgetrf)(RowMajor, 2, 2, za, 2, ipiv);
  /* A null pointer with count 0 puts only the label and status through the shared printer; the
     double-precision factors are printed on the next line. */
  print_floats("LAPACKE_zgetrf", info, (const float *)0, 0);
  /* In row-major 2x2 storage za[0] is entry (0,0) and za[3] is entry (1,1), the diagonal of the
     stored factor. */
  printf("LAPACKE_zgetrf lu: %.17g %.17g %.17g %.17g\n", creal(za[0]), cimag(za[0]), creal(za[3]),
         cimag(za[3]));
  float nan_in[4] = {1, 2, 0.0f / 0.0f, 4};
  /* The first call reads the leading 2x2 of spd with leading dimension 3 and finds no NaN; the
     second reads nan_in, whose third element is NaN. */
  printf("LAPACKE_sge_nancheck: %lld %lld\n",
         (long long)C(LAPACKE_sge_nancheck)(ColMajor, 2, 2, spd, 3),
         (long long)C(LAPACKE_sge_nancheck)(RowMajor, 2, 2, nan_in, 2));
  float complex in[6] = {1, 2, 3 * I, 4, 5, 6 * I}, out[6] = {0};
  /* The 2x3 row-major input, rows {1, 2, 3i} and {4, 5, 6i}, comes out as the same matrix stored
     column-major with leading dimension 2: {1, 4, 2, 5, 3i, 6i}. */
  C(LAPACKE_cge_trans)(RowMajor, 2, 3, in, 3, out, 2);
  /* The routine returns nothing, so 0 stands as the status; 12 floats are the 6 complex results as
     interleaved real and imaginary parts. */
  print_floats("LAPACKE_cge_trans", 0, (const float *)out, 12);
  return 0;
}
