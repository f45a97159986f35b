! Double-precision LAPACK from Fortran: a linear system, a Cholesky
! factorization, a symmetric eigenproblem and a least-squares problem. Built
! through libqnt_rt.so.2 or directly against the real LAPACK, with default
! integers or (QNT_ILP64) 64-bit ones through the "_64" names.
#ifdef QNT_ILP64
#define IK 8
#ifndef QNT_DIRECT
#define dgesv dgesv_64
#define dpotrf dpotrf_64
#define dsyev dsyev_64
#define dgels dgels_64
#endif
#else
#define IK 4
#endif
program lapack_fortran
  implicit none
  integer(IK), parameter :: n = 4, one = 1, lwork = 64, rows = 5, cols = 3
  integer(IK) :: info, ipiv(4)
  double precision :: spd(4, 4), a(4, 4), b(4), w(4), work(64), ls(5, 3), rhs(5)

  spd = reshape([10d0, 1d0, 2d0, 0d0, 1d0, 8d0, 1d0, 3d0, 2d0, 1d0, 9d0, 1d0, &
                 0d0, 3d0, 1d0, 7d0], [4, 4])
  a = spd
  a(1, 2) = a(1, 2) + 0.5d0
  b = [1d0, 2d0, 3d0, 4d0]
  call dgesv(n, one, a, n, ipiv, b, n, info)
  write (*, '(a, i3, 4es25.17, 4i3)') 'dgesv', info, b, ipiv
  a = spd
  call dpotrf('Upper', n, a, n, info)
  write (*, '(a, i3, 16es25.17)') 'dpotrf', info, a
  a = spd
  call dsyev('Vectors', 'Lower', n, a, n, w, work, lwork, info)
  write (*, '(a, i3, 4es25.17)') 'dsyev w', info, w
  write (*, '(a, 16es25.17)') 'dsyev v', a
  ls = reshape([1d0, 1d0, 1d0, 1d0, 1d0, 1d0, 2d0, 3d0, 4d0, 5d0, 1d0, 4d0, 9d0, 16d0, 25d0], &
               [5, 3])
  rhs = [1d0, 3d0, 2d0, 5d0, 4d0]
  call dgels('No transpose', rows, cols, one, ls, rows, rhs, rows, work, lwork, info)
  write (*, '(a, i3, 3es25.17)') 'dgels', info, rhs(1:3)
end program lapack_fortran
