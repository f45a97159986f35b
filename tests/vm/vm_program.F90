! A Fortran program using the vector-math functions and controls through the
! library by their Fortran names, against the stand-in vector-math library:
! results against the Fortran intrinsics, the mode round trip through an
! accuracy-mode wrapper and the error status. Built with default integers
! or (QNT_ILP64) 64-bit ones and the "_64" names. Prints one line per check
! and stops with a non-zero code when one fails.
#ifdef QNT_ILP64
#define IK 8
#define vdexp vdexp_64
#define vmdexp vmdexp_64
#define vmdln vmdln_64
#define vssin vssin_64
#define vzabs vzabs_64
#define vdpowx vdpowx_64
#define vmdpowx vmdpowx_64
#define vdsincos vdsincos_64
#define vdlinearfrac vdlinearfrac_64
#define vmdlinearfrac vmdlinearfrac_64
#define vdpacki vdpacki_64
#define vmlsetmode vmlsetmode_64
#define vmlgetmode vmlgetmode_64
#define vmlgeterrstatus vmlgeterrstatus_64
#define vmlclearerrstatus vmlclearerrstatus_64
#define vmlseterrstatus vmlseterrstatus_64
#else
#define IK 4
#endif
program vm_program
  implicit none
  integer(IK), parameter :: n = 5
  integer(IK) :: two = 2, old, status
  integer(4) :: mode
  double precision :: a(n), b(n), r(n), s(n), c(n)
  double precision :: sa = 2d0, sha = 0.5d0, sb = -1.5d0, shb = 3.25d0, p = 1.75d0
  real :: f(n), fr(n)
  complex(8) :: z(n)
  integer(IK), external :: vmlsetmode, vmlgetmode, vmlgeterrstatus, vmlclearerrstatus
  integer(IK), external :: vmlseterrstatus
  integer :: failures = 0

  a = [-1.5d0, 0.25d0, 1d0, 2.75d0, 10d0]
  b = [3d0, -0.5d0, 7.25d0, 1.125d0, 4d0]
  f = [-3.0, 0.5, 1.0, 2.5, 100.0]
  z = cmplx(a, b, kind=8)

  call vdexp(n, a, r)
  call check('vdexp', all(r == exp(a)))
  call vssin(n, f, fr)
  call check('vssin', all(abs(fr - sin(f)) <= 2 * spacing(abs(sin(f)))))
  call vzabs(n, z, r)
  call check('vzabs', all(abs(r - abs(z)) <= 2 * spacing(abs(z))))
  call vdpowx(n, abs(b), p, r)
  call check('vdpowx', all(abs(r - abs(b)**p) <= 2 * spacing(abs(b)**p)))
  call vdsincos(n, a, s, c)
  call check('vdsincos', all(s == sin(a)) .and. all(c == cos(a)))
  call vdlinearfrac(n, a, b, sa, sha, sb, shb, r)
  call check('vdlinearfrac', all(r == (sa * a + sha) / (sb * b + shb)))
  call vdpacki(two, a, two, r)
  call check('vdpacki', r(1) == a(1) .and. r(2) == a(3))

  old = vmlsetmode(int(18, IK))
  call check('vmlgetmode after vmlsetmode', vmlgetmode() == 18)
  mode = 1
  call vmdexp(n, a, r, mode)
  call check('vmdexp', all(r == exp(a)))
  call check('mode restored after vmdexp', vmlgetmode() == 18)
  mode = 4
  call vmdlinearfrac(n, a, b, sa, sha, sb, shb, r, mode)
  call check('vmdlinearfrac', all(r == (sa * a + sha) / (sb * b + shb)))
  call check('mode restored after vmdlinearfrac', vmlgetmode() == 18)

  status = vmlclearerrstatus()
  mode = 5
  call vmdln(n, a, r, mode)
  call check('error status after vmdln', vmlgeterrstatus() == 1)
  call check('mode restored after vmdln', vmlgetmode() == 18)
  status = vmlclearerrstatus()
  call check('error status cleared', vmlgeterrstatus() == 0)
  status = vmlseterrstatus(int(-3, IK))
  call check('negative status', vmlgeterrstatus() == -3)
  if (failures /= 0) stop 1

contains

  subroutine check(what, ok)
    character(*), intent(in) :: what
    logical, intent(in) :: ok
    if (ok) then
      write (*, '(2a)') 'ok ', what
    else
      write (*, '(2a)') 'FAILED ', what
      failures = failures + 1
    end if
  end subroutine check

end program vm_program
