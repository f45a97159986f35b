! BLAS levels 1 to 3 from Fortran, printing every result to full precision.
! Built through libqnt_rt.so.2 or directly against the real library, with
! default integers or (QNT_ILP64) 64-bit ones, which through the library
! means the "_64" names; the outputs of the two builds of one model match.
#ifdef QNT_ILP64
#define IK 8
#ifndef QNT_DIRECT
#define dgemm dgemm_64
#define dtrsm dtrsm_64
#define dgemv dgemv_64
#define zgemm zgemm_64
#define ddot ddot_64
#define zdotc zdotc_64
#define idamax idamax_64
#endif
#else
#define IK 4
#endif
program blas_fortran
  implicit none
  integer(IK), parameter :: n = 3, one = 1, two = 2
  double precision :: a(3, 3), b(3, 3), c(3, 3), t(3, 3), x(3), y(3)
  complex(8) :: za(2), zb(2), zc(2, 2), zd
  double precision, external :: ddot
  complex(8), external :: zdotc
  integer(IK), external :: idamax

  a = reshape([4d0, 1d0, 2d0, 1d0, 5d0, 3d0, 2d0, 3d0, 6d0], [3, 3])
  b = reshape([1d0, 2d0, 3d0, 4d0, 5d0, 6d0, 7d0, 8d0, 9d0], [3, 3])
  c = 0
  call dgemm('N', 'T', n, n, n, 1.5d0, a, n, b, n, 0.5d0, c, n)
  write (*, '(a, 9es25.17)') 'dgemm', c
  t = b
  call dtrsm('Left', 'Upper', 'No transpose', 'Non-unit', n, n, 1.5d0, a, n, t, n)
  write (*, '(a, 9es25.17)') 'dtrsm', t
  y = 1
  call dgemv('Transpose', n, n, 1.5d0, a, n, b(:, 1), one, 0.5d0, y, one)
  write (*, '(a, 3es25.17)') 'dgemv', y
  write (*, '(a, es25.17)') 'ddot', ddot(n, a, one, b, one)
  write (*, '(a, i4)') 'idamax', idamax(n * n, c, one)
  za = [(1d0, 2d0), (3d0, -1d0)]
  zb = [(2d0, -1d0), (-1d0, 4d0)]
  zd = zdotc(two, za, one, zb, one)
  write (*, '(a, 2es25.17)') 'zdotc', zd
  zc = 0
  call zgemm('C', 'N', two, two, one, (1d0, -1d0), za, one, zb, one, (0d0, 0d0), zc, two)
  write (*, '(a, 8es25.17)') 'zgemm', zc
end program blas_fortran
