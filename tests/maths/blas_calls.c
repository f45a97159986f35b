/* BLAS levels 1 to 3, a group-batch GEMM and CBLAS, printing every result to
 * full precision. Built four ways from this one source: through
 * libqnt_rt.so.2 or directly against the real library, with 32-bit integers
 * or (QNT_ILP64) with 64-bit ones, which through the library means the "_64"
 * names. The outputs of the two builds of one integer model must match. */
#include <complex.h>
#include <stdint.h>
#include <stdio.h>

#ifdef QNT_ILP64
typedef int64_t blasint;
#else
typedef int32_t blasint;
#endif

#if defined(QNT_ILP64) && !defined(QNT_DIRECT)
#define F(name) name##_64_
#define C(name) name##_64
#else
#define F(name) name##_
#define C(name) name
#endif

typedef const blasint cint;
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
blasint F(idamax)(cint *, const double *, cint *);
double complex F(zdotc)(cint *, const double complex *, cint *, const double complex *, cint *);

enum { RowMajor = 101, NoTrans = 111, Trans = 112, Upper = 121, Lower = 122, NonUnit = 131,
       Left = 141 };
void C(cblas_dgemm)(int, int, int, blasint, blasint, blasint, double, const double *, blasint,
                    const double *, blasint, double, double *, blasint);
void C(cblas_dtrsm)(int, int, int, int, int, blasint, blasint, double, const double *, blasint,
                    double *, blasint);
double C(cblas_ddot)(blasint, const double *, blasint, const double *, blasint);
void C(cblas_zdotc_sub)(blasint, const void *, blasint, const void *, blasint, void *);
#ifdef QNT_ILP64
typedef int64_t cblas_index;
#else
typedef int32_t cblas_index;
#endif
cblas_index C(cblas_idamax)(blasint, const double *, blasint);

#ifdef QNT_DIRECT
/* The real library has no group-batch GEMM: the same work, one call each. */
static void dgemm_batch_direct(const char *ta, const char *tb, cint *m, cint *n, cint *k,
                               const double *alpha, const double **a, cint *lda, const double **b,
                               cint *ldb, const double *beta, double **c, cint *ldc, cint *groups,
                               cint *size) {
  for (blasint g = 0, at = 0; g < *groups; ++g)
    for (blasint i = 0; i < size[g]; ++i, ++at)
      F(dgemm)(&ta[g], &tb[g], &m[g], &n[g], &k[g], &alpha[g], a[at], &lda[g], b[at], &ldb[g],
               &beta[g], c[at], &ldc[g]);
}
#define DGEMM_BATCH dgemm_batch_direct
#else
void F(dgemm_batch)(const char *, const char *, cint *, cint *, cint *, const double *,
                    const double **, cint *, const double **, cint *, const double *, double **,
                    cint *, cint *, cint *);
#define DGEMM_BATCH F(dgemm_batch)
#endif

static void print(const char *what, const double *v, int n) {
  printf("%s:", what);
  for (int i = 0; i < n; ++i) printf(" %.17g", v[i]);
  printf("\n");
}

int main(void) {
  cint two = 2, three = 3, one = 1, six = 6;
  double a[9] = {4, 1, 2, 1, 5, 3, 2, 3, 6}, b[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9}, c[9] = {0};
  const double alpha = 1.5, beta = 0.5;

  F(dgemm)("N", "T", &three, &three, &three, &alpha, a, &three, b, &three, &beta, c, &three);
  print("dgemm", c, 9);
  double t[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  F(dtrsm)("L", "U", "N", "N", &three, &three, &alpha, a, &three, t, &three);
  print("dtrsm", t, 9);
  double y[3] = {1, 1, 1};
  F(dgemv)("T", &three, &three, &alpha, a, &three, b, &one, &beta, y, &one);
  print("dgemv", y, 3);
  double packed[6] = {1, 2, 3, 4, 5, 6};
  F(dspr)("U", &three, &alpha, b, &one, packed);
  print("dspr", packed, 6);
  double x1[3] = {1, 2, 3}, y1[3] = {4, 5, 6}, cs = 0.6, sn = 0.8;
  F(drot)(&three, x1, &one, y1, &one, &cs, &sn);
  print("drot x", x1, 3);
  print("drot y", y1, 3);
  F(daxpy)(&six, &alpha, b, &one, c, &one);
  print("daxpy", c, 9);
  double dot = F(ddot)(&three, a, &one, b, &one), nrm = F(dnrm2)(&three, b, &three);
  print("ddot dnrm2", (double[]){dot, nrm}, 2);
  printf("idamax: %lld\n", (long long)F(idamax)(&six, c, &one));
  double complex za[2] = {1 + 2 * I, 3 - 1 * I}, zb[2] = {2 - 1 * I, -1 + 4 * I}, zc[4] = {0};
  double complex zd = F(zdotc)(&two, za, &one, zb, &one);
  print("zdotc", (double[]){creal(zd), cimag(zd)}, 2);
  const double complex zalpha = 1 - 1 * I, zbeta = 0;
  F(zgemm)("C", "N", &two, &two, &one, &zalpha, za, &one, zb, &one, &zbeta, zc, &two);
  print("zgemm", (const double *)zc, 8);

  // Two groups: one product of 2x2 matrices, then two products of 3x3 ones.
  const char ta[2] = {'N', 'T'}, tb[2] = {'N', 'N'};
  cint m[2] = {2, 3}, k[2] = {2, 3}, ld[2] = {2, 3}, groups = 2, sizes[2] = {1, 2};
  const double alphas[2] = {2, -1}, betas[2] = {0, 1};
  double c0[4] = {0}, c1[9] = {1, 1, 1, 1, 1, 1, 1, 1, 1}, c2[9] = {0};
  const double *as[3] = {a, a, b}, *bs[3] = {b, b, a};
  double *cs_[3] = {c0, c1, c2};
  DGEMM_BATCH(ta, tb, m, m, k, alphas, as, ld, bs, ld, betas, cs_, ld, &groups, sizes);
  print("dgemm_batch 0", c0, 4);
  print("dgemm_batch 1", c1, 9);
  print("dgemm_batch 2", c2, 9);

  double cc[9] = {0};
  C(cblas_dgemm)(RowMajor, Trans, NoTrans, 3, 3, 3, alpha, a, 3, b, 3, beta, cc, 3);
  print("cblas_dgemm", cc, 9);
  double ct[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  C(cblas_dtrsm)(RowMajor, Left, Lower, NoTrans, NonUnit, 3, 3, 2.0, a, 3, ct, 3);
  print("cblas_dtrsm", ct, 9);
  double complex zs = 0;
  C(cblas_zdotc_sub)(2, za, 1, zb, 1, &zs);
  print("cblas_zdotc_sub", (double[]){creal(zs), cimag(zs)}, 2);
  printf("cblas_ddot: %.17g\n", C(cblas_ddot)(9, a, 1, b, 1));
  printf("cblas_idamax: %lld\n", (long long)C(cblas_idamax)(9, cc, 1));
  return 0;
}
