/* BLAS levels 1 to 3, a group-batch GEMM and CBLAS, printing every result to
 * full precision. Built four ways from this one source: through
 * libqnt_rt.so.2 or directly against the real library, with 32-bit integers
 * or (QNT_ILP64) with 64-bit ones, which through the library means the "_64"
 * names. The outputs of the two builds of one integer model must match. */
#include <complex.h>

#include "calls.h"

// Fortran-style prototypes: every argument, sizes included, is passed by pointer, and cint makes
// the integer width follow the build, so one source serves both integer models.
void F(dgemm)(const char *, const char *, cint *, cint *, cint *, const double *, const double *,
              cint *, const double *, cint *, const double *, double *, cint *);
void F(zgemm)(const char *, const char *, cint *, cint *, cint *, const double complex *,
              const double complex *, cint *, const double complex *, cint *,
              const double complex *, double complex *, cint *);
void F(dtrsm)(const char *, const char *, const char *, const char *, cint *, cint *,
              const double *, const double *, cint *, double *, cint *);
void F(dgemv)(const char *, cint *, cint *, const double *, const double *, cint *, const double *,
              cint *, const double *, double *, cint *);
void F(dspr)(const char *, cint *, const double *, const double *, cint *, double *);
void F(drot)(cint *, double *, cint *, double *, cint *, const double *, const double *);
void F(daxpy)(cint *, const double *, const double *, cint *, double *, cint *);
double F(ddot)(cint *, const double *, cint *, const double *, cint *);
double F(dnrm2)(cint *, const double *, cint *);
qint F(idamax)(cint *, const double *, cint *);
double complex F(zdotc)(cint *, const double complex *, cint *, const double complex *, cint *);

// The numeric values of CBLAS's enumerations, passed as plain int since no CBLAS header is
// included.
enum { RowMajor = 101, NoTrans = 111, Trans = 112, Upper = 121, Lower = 122, NonUnit = 131,
       Left = 141 };
void C(cblas_dgemm)(int, int, int, qint, qint, qint, double, const double *, qint,
                    const double *, qint, double, double *, qint);
void C(cblas_dtrsm)(int, int, int, int, int, qint, qint, double, const double *, qint,
                    double *, qint);
double C(cblas_ddot)(qint, const double *, qint, const double *, qint);
void C(cblas_zdotc_sub)(qint, const void *, qint, const void *, qint, void *);
#ifdef QNT_ILP64
// The return width of cblas_idamax follows the integer model; main widens it to long long before
// printing, so one format serves both builds.
typedef int64_t cblas_index;
#else
typedef int32_t cblas_index;
#endif
cblas_index C(cblas_idamax)(qint, const double *, qint);

#ifdef QNT_DIRECT
/* The real library has no group-batch GEMM: the same work, one call each. */
static void dgemm_batch_direct(const char *ta, const char *tb, cint *m, cint *n, cint *k,
                               const double *alpha, const double **a, cint *lda, const double **b,
                               cint *ldb, const double *beta, double **c, cint *ldc, cint *groups,
                               cint *size) {
  // at counts matrices across all groups while g picks the per-group parameters: with sizes {1,
  // 2}, group 0 uses at 0 and group 1 uses at 1 and 2, matching the flat pointer arrays.
  for (qint g = 0, at = 0; g < *groups; ++g)
    for (qint i = 0; i < size[g]; ++i, ++at)
      F(dgemm)(&ta[g], &tb[g], &m[g], &n[g], &k[g], &alpha[g], a[at], &lda[g], b[at], &ldb[g],
               &beta[g], c[at], &ldc[g]);
}
// main calls DGEMM_BATCH either way, so both builds run the same batch.
#define DGEMM_BATCH dgemm_batch_direct
#else
void F(dgemm_batch)(const char *, const char *, cint *, cint *, cint *, const double *,
                    const double **, cint *, const double **, cint *, const double *, double **,
                    cint *, cint *, cint *);
#define DGEMM_BATCH F(dgemm_batch)
#endif


int main(void) {
  cint two = 2, three = 3, one = 1, six = 6;
  // Column-major storage; a is symmetric with diagonal 4, 5, 6, so the triangular solves below
  // never divide by zero.
  double a[9] = {4, 1, 2, 1, 5, 3, 2, 3, 6}, b[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9}, c[9] = {0};
  const double alpha = 1.5, beta = 0.5;

  // c starts at zero, so beta adds nothing and c = 1.5 * a * transpose(b).
  F(dgemm)("N", "T", &three, &three, &three, &alpha, a, &three, b, &three, &beta, c, &three);
  print_doubles("dgemm", 0, c, 9);
  double t[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  // Solves U X = 1.5 T in place in t, with U the upper triangle of a.
  F(dtrsm)("L", "U", "N", "N", &three, &three, &alpha, a, &three, t, &three);
  print_doubles("dtrsm", 0, t, 9);
  double y[3] = {1, 1, 1};
  // Only the first three entries of b, 1, 2, 3, are read; y starts as ones, so y[0] = 1.5 * (4 + 2
  // + 6) + 0.5 = 18.5.
  F(dgemv)("T", &three, &three, &alpha, a, &three, b, &one, &beta, y, &one);
  print_doubles("dgemv", 0, y, 3);
  double packed[6] = {1, 2, 3, 4, 5, 6};
  // Upper packed order is (1,1), (1,2), (2,2), (1,3), (2,3), (3,3); with x = 1, 2, 3, packed[0]
  // becomes 1 + 1.5 = 2.5 and packed[1] becomes 2 + 1.5 * 2 = 5.
  F(dspr)("U", &three, &alpha, b, &one, packed);
  print_doubles("dspr", 0, packed, 6);
  double x1[3] = {1, 2, 3}, y1[3] = {4, 5, 6}, cs = 0.6, sn = 0.8;
  // cs * cs + sn * sn = 1; first pair: x = 0.6 * 1 + 0.8 * 4 = 3.8 and y = 0.6 * 4 - 0.8 * 1 =
  // 1.6.
  F(drot)(&three, x1, &one, y1, &one, &cs, &sn);
  print_doubles("drot x", 0, x1, 3);
  print_doubles("drot y", 0, y1, 3);
  // n is six, so only c[0..5] gain 1.5 * b; c[6..8] keep their dgemm values.
  F(daxpy)(&six, &alpha, b, &one, c, &one);
  print_doubles("daxpy", 0, c, 9);
  // ddot gives 4 + 2 + 6 = 12; dnrm2 with stride three reads b[0], b[3], b[6] = 1, 4, 7, giving
  // the square root of 66.
  double dot = F(ddot)(&three, a, &one, b, &one), nrm = F(dnrm2)(&three, b, &three);
  print_doubles("ddot dnrm2", 0, (double[]){dot, nrm}, 2);
  // Fortran idamax counts from 1 and looks only at c[0..5].
  printf("idamax: %lld\n", (long long)F(idamax)(&six, c, &one));
  double complex za[2] = {1 + 2 * I, 3 - 1 * I}, zb[2] = {2 - 1 * I, -1 + 4 * I}, zc[4] = {0};
  // zdotc conjugates za: (1 - 2i)(2 - i) + (3 + i)(-1 + 4i) = -5i + (-7 + 11i) = -7 + 6i.
  double complex zd = F(zdotc)(&two, za, &one, zb, &one);
  print_doubles("zdotc", 0, (double[]){creal(zd), cimag(zd)}, 2);
  const double complex zalpha = 1 - 1 * I, zbeta = 0;
  // With k one and op "C", zc[i + 2j] = zalpha * conj(za[i]) * zb[j]; beta is zero, so the earlier
  // contents of zc do not matter. Eight doubles print because a double complex is laid out as its
  // real part then its imaginary part.
  F(zgemm)("C", "N", &two, &two, &one, &zalpha, za, &one, zb, &one, &zbeta, zc, &two);
  print_doubles("zgemm", 0, (const double *)zc, 8);

  // Two groups: one product of 2x2 matrices, then two products of 3x3 ones.
  const char ta[2] = {'N', 'T'}, tb[2] = {'N', 'N'};
  // m serves as both m and n and ld as every leading dimension, so each group's matrices are
  // square and densely packed.
  cint m[2] = {2, 3}, k[2] = {2, 3}, ld[2] = {2, 3}, groups = 2, sizes[2] = {1, 2};
  // Group 0: c0 = 2 * a * b on the 2x2 prefixes; group 1 transposes a: c1 = ones - transpose(a) *
  // b and c2 = 0 - transpose(b) * a.
  const double alphas[2] = {2, -1}, betas[2] = {0, 1};
  double c0[4] = {0}, c1[9] = {1, 1, 1, 1, 1, 1, 1, 1, 1}, c2[9] = {0};
  // Flat across groups: entry 0 belongs to group 0, entries 1 and 2 to group 1.
  const double *as[3] = {a, a, b}, *bs[3] = {b, b, a};
  double *cs_[3] = {c0, c1, c2};
  DGEMM_BATCH(ta, tb, m, m, k, alphas, as, ld, bs, ld, betas, cs_, ld, &groups, sizes);
  print_doubles("dgemm_batch 0", 0, c0, 4);
  print_doubles("dgemm_batch 1", 0, c1, 9);
  print_doubles("dgemm_batch 2", 0, c2, 9);

  double cc[9] = {0};
  // Row-major, so a and b are read by rows; beta on the zeroed cc adds nothing.
  C(cblas_dgemm)(RowMajor, Trans, NoTrans, 3, 3, 3, alpha, a, 3, b, 3, beta, cc, 3);
  print_doubles("cblas_dgemm", 0, cc, 9);
  double ct[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  // The row-major lower triangle of a occupies the same storage as the upper triangle dtrsm read,
  // so this solves with that matrix's transpose, scaled by 2.
  C(cblas_dtrsm)(RowMajor, Left, Lower, NoTrans, NonUnit, 3, 3, 2.0, a, 3, ct, 3);
  print_doubles("cblas_dtrsm", 0, ct, 9);
  double complex zs = 0;
  // The _sub form writes through its last pointer instead of returning a complex; with the same
  // inputs as zdotc it yields -7 + 6i again.
  C(cblas_zdotc_sub)(2, za, 1, zb, 1, &zs);
  print_doubles("cblas_zdotc_sub", 0, (double[]){creal(zs), cimag(zs)}, 2);
  // All nine entries: 4 + 2 + 6 + 4 + 25 + 18 + 14 + 24 + 54 = 151.
  printf("cblas_ddot: %.17g\n", C(cblas_ddot)(9, a, 1, b, 1));
  // CBLAS counts this index from 0, unlike idamax above.
  printf("cblas_idamax: %lld\n", (long long)C(cblas_idamax)(9, cc, 1));
  return 0;
}
