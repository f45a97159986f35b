/* Matrix copy and in-place transposition, by the Fortran names and by the C
 * forms that take their selectors as chars by value and their sizes as
 * size_t. Built through libqnt_rt.so.2, or directly against the real
 * library, whose Fortran forms do the same work in every case. */
#include <stddef.h>

#include "calls.h"

typedef void omatcopy_t(const char *, const char *, const int *, const int *, const double *,
                        const double *, const int *, double *, const int *);
typedef void imatcopy_t(const char *, const char *, const int *, const int *, const double *,
                        double *, const int *, const int *);

#ifdef QNT_DIRECT
omatcopy_t domatcopy_;
imatcopy_t dimatcopy_;
#define FORTRAN_OMATCOPY domatcopy_
#define FORTRAN_IMATCOPY dimatcopy_
static void c_omatcopy(char o, char t, size_t r, size_t c, double alpha, const double *a,
                       size_t lda, double *b, size_t ldb) {
  const int ri = (int)r, ci = (int)c, la = (int)lda, lb = (int)ldb;
  domatcopy_(&o, &t, &ri, &ci, &alpha, a, &la, b, &lb);
}
static void c_imatcopy(char o, char t, size_t r, size_t c, double alpha, double *ab, size_t lda,
                       size_t ldb) {
  const int ri = (int)r, ci = (int)c, la = (int)lda, lb = (int)ldb;
  dimatcopy_(&o, &t, &ri, &ci, &alpha, ab, &la, &lb);
}
#define C_OMATCOPY c_omatcopy
#define C_IMATCOPY c_imatcopy
#else
omatcopy_t qnt_domatcopy_;
imatcopy_t qnt_dimatcopy_;
void QNT_Domatcopy(char, char, size_t, size_t, double, const double *, size_t, double *, size_t);
void QNT_Dimatcopy(char, char, size_t, size_t, double, double *, size_t, size_t);
#define FORTRAN_OMATCOPY qnt_domatcopy_
#define FORTRAN_IMATCOPY qnt_dimatcopy_
#define C_OMATCOPY QNT_Domatcopy
#define C_IMATCOPY QNT_Dimatcopy
#endif

int main(void) {
  choose_layers();
  const double a[6] = {1, 2, 3, 4, 5, 6};  // 2 x 3, column major
  const int two = 2, three = 3;
  const double alpha = -2;
  double b[6] = {0}, c[6] = {0}, ab[6] = {1, 2, 3, 4, 5, 6};
  double cd[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  FORTRAN_OMATCOPY("C", "T", &two, &three, &alpha, a, &two, b, &three);
  print_doubles("omatcopy fortran", 0, b, 6);
  C_OMATCOPY('R', 'T', 2, 3, 0.5, a, 3, c, 2);
  print_doubles("omatcopy c", 0, c, 6);
  FORTRAN_IMATCOPY("C", "T", &two, &three, &alpha, ab, &two, &three);
  print_doubles("imatcopy fortran", 0, ab, 6);
  // Square: the real routine's in-place scaling of a non-square block
  // overruns a buffer of its own.
  C_IMATCOPY('C', 'T', 3, 3, 3.0, cd, 3, 3);
  print_doubles("imatcopy c", 0, cd, 9);
  return 0;
}
