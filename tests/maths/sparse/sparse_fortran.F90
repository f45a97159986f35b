! Sparse matrix-vector products and triangular solves from Fortran through
! the by-reference adapters (every argument by address) and the legacy CSR
! product (hidden lengths from the compiler), served by the stand-in core.
! With QNT_ILP64 the "_64" adapters, 64-bit index arrays and the legacy
! product of the 64-bit integer interface layer. Stops with status 1 on a
! wrong result.
#ifdef QNT_ILP64
#define IK 8
#define CREATE_CSR "QNT_SPARSE_D_CREATE_CSR_64"
#define MV "QNT_SPARSE_D_MV_64"
#define TRSV "QNT_SPARSE_D_TRSV_64"
#define DESTROY "QNT_SPARSE_DESTROY_64"
#else
#define IK 4
#define CREATE_CSR "QNT_SPARSE_D_CREATE_CSR"
#define MV "QNT_SPARSE_D_MV"
#define TRSV "QNT_SPARSE_D_TRSV"
#define DESTROY "QNT_SPARSE_DESTROY"
#endif
module sparse_entries
  use iso_c_binding
  implicit none
  type, bind(c) :: descr
    integer(c_int) :: type, mode, diag
  end type
  interface
    integer(c_int) function create_csr(a, base, rows, cols, rs, re, col, val) bind(c, name=CREATE_CSR)
      import
      integer(c_int64_t) :: a, rows, cols
      integer(c_int) :: base
      integer(IK) :: rs(*), re(*), col(*)
      real(c_double) :: val(*)
    end function
    integer(c_int) function mv(op, alpha, a, d, x, beta, y) bind(c, name=MV)
      import
      integer(c_int) :: op
      real(c_double) :: alpha, beta, x(*), y(*)
      integer(c_int64_t) :: a
      type(descr) :: d
    end function
    integer(c_int) function trsv(op, alpha, a, d, x, y) bind(c, name=TRSV)
      import
      integer(c_int) :: op
      real(c_double) :: alpha, x(*), y(*)
      integer(c_int64_t) :: a
      type(descr) :: d
    end function
    integer(c_int) function destroy(a) bind(c, name=DESTROY)
      import
      integer(c_int64_t) :: a
    end function
  end interface
  ! The codes of sparse_codes.h.
  integer(c_int), parameter :: non_transpose = 10, transpose = 11, one_based = 1
  type(descr), parameter :: general = descr(20, 40, 50), lower = descr(23, 40, 50), &
                            upper_unit = descr(23, 41, 51)
end module

program sparse_fortran
  use sparse_entries
  implicit none
  real(c_double) :: val(8) = [4d0, 1d0, 3d0, 2d0, 5d0, 1d0, 1d0, 2d0]
  integer(IK) :: rs(4) = [1, 2, 4, 6], re(4) = [2, 4, 6, 9], col(8) = [1, 1, 2, 2, 3, 1, 3, 4]
  integer(IK) :: m = 4
  real(c_double) :: x(4) = [1d0, 2d0, 3d0, 4d0], ax(4) = [4d0, 7d0, 19d0, 12d0], y(4)
  integer(c_int64_t) :: a, n = 4
  integer(c_int) :: s
  logical :: ok = .true.

  s = create_csr(a, one_based, n, n, rs, re, col, val)
  call check('create', s, [0d0, 0d0, 0d0, 0d0], [0d0, 0d0, 0d0, 0d0])
  y = 1
  s = mv(non_transpose, 2d0, a, general, x, 0.5d0, y)
  call check('mv 2 A x + y / 2', s, y, [8.5d0, 14.5d0, 38.5d0, 24.5d0])
  s = mv(transpose, 1d0, a, general, x, 0d0, y)
  call check('mv A'' x', s, y, [10d0, 12d0, 19d0, 8d0])
  s = trsv(non_transpose, 2d0, a, lower, ax, y)
  call check('trsv L y = 2 b', s, y, [2d0, 4d0, 6d0, 8d0])
  ! The upper triangle of a lower triangular matrix is its diagonal.
  s = trsv(non_transpose, 1d0, a, upper_unit, ax, y)
  call check('trsv unit U y = b', s, y, ax)
  y = 0
  call qnt_dcsrmv('N', m, m, 1d0, 'GLNF  ', val, col, rs, re, x, 0d0, y)
  call check('legacy csrmv A x', 0, y, ax)
  s = destroy(a)
  call check('destroy', s, [0d0, 0d0, 0d0, 0d0], [0d0, 0d0, 0d0, 0d0])
  if (.not. ok) stop 1

contains

  subroutine check(what, status, got, want)
    character(*), intent(in) :: what
    integer(c_int), intent(in) :: status
    real(c_double), intent(in) :: got(4), want(4)
    write (*, '(a, " (status ", i0, "):", 4es25.17)') what, status, got
    if (status /= 0 .or. any(got /= want)) then
      write (*, '("  wrong: expected status 0 and", 4es25.17)') want
      ok = .false.
    end if
  end subroutine
end program
