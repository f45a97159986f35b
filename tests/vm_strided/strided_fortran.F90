! Strided vector functions called from Fortran through the library, every
! argument by reference: 32-bit INTEGERs through the plain names, 64-bit ones
! through the _64_ names, negative increments by passing the last element.
! Results are compared with the same intrinsic expressions computed here.
program vm_strided_fortran
  implicit none
  interface
    subroutine set_layer(code) bind(C, name="QNT_Set_Threading_Layer")
      use iso_c_binding, only: c_int
      integer(c_int), value :: code
    end subroutine
    subroutine vdexpi_upper(n, a, inca, r, incr) bind(C, name="VDEXPI_64_")
      use iso_c_binding, only: c_int64_t, c_double
      integer(c_int64_t) :: n, inca, incr
      real(c_double) :: a(*), r(*)
    end subroutine
  end interface
  integer, parameter :: n = 5, len = 16
  double precision, parameter :: untouched = -12345.5d0
  double precision :: a(len), b(len), r(len), r2(len), w(n), w2(n)
  real :: af(len), bf(len), rf(len), wf(n)
  integer :: k, failures, mode
  integer(8) :: n8, inca8, incr8, incb8

  call set_layer(1)
  failures = 0
  do k = 1, len
    a(k) = 0.25d0 + 0.375d0 * (k - 1)
    b(k) = 1.5d0 - 0.125d0 * (k - 1)
    af(k) = 0.5 + 0.25 * (k - 1)
    bf(k) = 2.0 + 0.5 * (k - 1)
  end do

  ! One input: 32-bit INTEGERs, the result walking down from element 9.
  r = untouched
  call vdexpi(n, a, 3, r(9), -2)
  do k = 1, n
    w(k) = exp(a(1 + 3 * (k - 1)))
  end do
  call check('vdexpi_', r, 9, -2, w)

  ! 64-bit INTEGERs through the upper-case _64_ name.
  n8 = n
  inca8 = -3
  incr8 = 2
  r = untouched
  call vdexpi_upper(n8, a(13), inca8, r, incr8)
  do k = 1, n
    w(k) = exp(a(13 - 3 * (k - 1)))
  end do
  call check('VDEXPI_64_', r, 1, 2, w)

  ! Two inputs, the result increment built on the stack by the call form.
  r = untouched
  call vdhypoti(n, a, 2, b(16), -3, r(13), -3)
  do k = 1, n
    w(k) = hypot(a(1 + 2 * (k - 1)), b(16 - 3 * (k - 1)))
  end do
  call check('vdhypoti_', r, 13, -3, w)

  ! The wrapper with 64-bit INTEGERs and a 32-bit mode.
  mode = 3
  incb8 = 3
  r = untouched
  call vmdhypoti_64(n8, a(5), -1_8, b, incb8, r(3), 2_8, mode)
  do k = 1, n
    w(k) = hypot(a(5 - (k - 1)), b(1 + 3 * (k - 1)))
  end do
  call check('vmdhypoti_64_', r, 3, 2, w)

  ! Two results, the second result's increment negative.
  r = untouched
  r2 = untouched
  call vdsincosi(n, a(4), 2, r, 3, r2(9), -2)
  do k = 1, n
    w(k) = sin(a(4 + 2 * (k - 1)))
    w2(k) = cos(a(4 + 2 * (k - 1)))
  end do
  call check('vdsincosi_ sines', r, 1, 3, w)
  call check('vdsincosi_ cosines', r2, 9, -2, w2)

  ! A scalar read through its pointer.
  r = untouched
  call vdpowxi(n, a(11), -2, 2.5d0, r, 3)
  do k = 1, n
    w(k) = a(11 - 2 * (k - 1)) ** 2.5d0
  end do
  call check('vdpowxi_', r, 1, 3, w)

  ! The linear fraction: five pointers on the caller's stack, the result
  ! array among them.
  r = untouched
  call vdlinearfraci(n, a(5), -1, b, 3, 2d0, -0.5d0, 0.25d0, 3d0, r(15), -3)
  do k = 1, n
    w(k) = (2d0 * a(5 - (k - 1)) + (-0.5d0)) / (0.25d0 * b(1 + 3 * (k - 1)) + 3d0)
  end do
  call check('vdlinearfraci_', r, 15, -3, w)

  rf = real(untouched)
  call vmslinearfraci(n, af, 2, bf(13), -3, 1.5, 0.25, -2.0, 7.0, rf(2), 3, mode)
  do k = 1, n
    wf(k) = (1.5 * af(1 + 2 * (k - 1)) + 0.25) / (-2.0 * bf(13 - 3 * (k - 1)) + 7.0)
  end do
  call check('vmslinearfraci_', dble(rf), 2, 3, dble(wf))

  print '(i0, a)', failures, ' failures'
  if (failures /= 0) error stop 1

contains

  ! got(base + (i - 1) * inc) must equal want(i), every other element untouched.
  subroutine check(what, got, base, inc, want)
    character(*), intent(in) :: what
    double precision, intent(in) :: got(len), want(n)
    integer, intent(in) :: base, inc
    logical :: hit(len)
    integer :: i, j
    hit = .false.
    do i = 1, n
      j = base + (i - 1) * inc
      hit(j) = .true.
      if (got(j) /= want(i)) then
        print '(a, a, i0, a, es25.17, a, es25.17)', what, ': element ', i, ' is ', got(j), &
              ', want ', want(i)
        failures = failures + 1
      end if
    end do
    do j = 1, len
      if (.not. hit(j) .and. got(j) /= untouched .and. got(j) /= dble(real(untouched))) then
        print '(a, a, i0, a)', what, ': element ', j, ' between the strided ones was written'
        failures = failures + 1
      end if
    end do
    print '(a, a)', what, ': checked'
  end subroutine
end program
