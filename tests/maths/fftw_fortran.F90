! FFTW's legacy Fortran interface in both precisions: 1-D and 2-D complex
! transforms and real transforms there and back, each printed to full
! precision. The same program runs against FFTW itself and through
! libqnt_rt.so.2; the outputs must match bit for bit.
program fftw_fortran
  implicit none
  integer, parameter :: forward = -1, backward = 1, estimate = 64
  integer, parameter :: n = 12, rows = 6, cols = 4
  integer(8) :: plan
  complex(8) :: z(n), zout(n), z2(rows, cols), z2out(rows, cols), zh(n / 2 + 1)
  complex(4) :: c(n), cout(n), c2(rows, cols), c2out(rows, cols), ch(n / 2 + 1)
  real(8) :: d(n), dout(n)
  real(4) :: s(n), sout(n)
  integer :: i, j

  do i = 1, n
    z(i) = cmplx(sin(0.37d0 * i), cos(0.21d0 * i) + 0.01d0 * i, kind=8)
    d(i) = sin(0.53d0 * i) - 0.02d0 * i
  end do
  do j = 1, cols
    do i = 1, rows
      z2(i, j) = cmplx(sin(0.3d0 * (i + 7 * j)), 0.1d0 * i - 0.05d0 * j, kind=8)
    end do
  end do
  c = cmplx(z, kind=4)
  c2 = cmplx(z2, kind=4)
  s = real(d, kind=4)

  call dfftw_plan_dft_1d(plan, n, z, zout, forward, estimate)
  call dfftw_execute(plan)
  call dfftw_execute_dft(plan, zout, z)
  call dfftw_destroy_plan(plan)
  call print_z('double 1-D twice', z, n)
  call dfftw_plan_dft_2d(plan, rows, cols, z2, z2out, backward, estimate)
  call dfftw_execute(plan)
  call dfftw_destroy_plan(plan)
  call print_z('double 2-D backward', z2out, rows * cols)
  call dfftw_plan_dft_r2c_1d(plan, n, d, zh, estimate)
  call dfftw_execute_dft_r2c(plan, d, zh)
  call dfftw_destroy_plan(plan)
  call print_z('double real to complex', zh, n / 2 + 1)
  call dfftw_plan_dft_c2r_1d(plan, n, zh, dout, estimate)
  call dfftw_execute(plan)
  call dfftw_destroy_plan(plan)
  call print_d('double complex to real', dout, n)

  call sfftw_plan_dft_1d(plan, n, c, cout, forward, estimate)
  call sfftw_execute(plan)
  call sfftw_destroy_plan(plan)
  call print_c('single 1-D', cout, n)
  call sfftw_plan_dft_2d(plan, rows, cols, c2, c2out, forward, estimate)
  call sfftw_execute_dft(plan, c2, c2out)
  call sfftw_destroy_plan(plan)
  call print_c('single 2-D', c2out, rows * cols)
  call sfftw_plan_dft_r2c_1d(plan, n, s, ch, estimate)
  call sfftw_execute(plan)
  call sfftw_destroy_plan(plan)
  call print_c('single real to complex', ch, n / 2 + 1)
  call sfftw_plan_dft_c2r_1d(plan, n, ch, sout, estimate)
  call sfftw_execute_dft_c2r(plan, ch, sout)
  call sfftw_destroy_plan(plan)
  call print_s('single complex to real', sout, n)
  call dfftw_cleanup()
  call sfftw_cleanup()

contains

  subroutine print_z(what, v, m)
    character(*), intent(in) :: what
    integer, intent(in) :: m
    complex(8), intent(in) :: v(m)
    write (*, '(a, ":", *(1x, es25.17))') what, v
  end subroutine

  subroutine print_c(what, v, m)
    character(*), intent(in) :: what
    integer, intent(in) :: m
    complex(4), intent(in) :: v(m)
    write (*, '(a, ":", *(1x, es16.8))') what, v
  end subroutine

  subroutine print_d(what, v, m)
    character(*), intent(in) :: what
    integer, intent(in) :: m
    real(8), intent(in) :: v(m)
    write (*, '(a, ":", *(1x, es25.17))') what, v
  end subroutine

  subroutine print_s(what, v, m)
    character(*), intent(in) :: what
    integer, intent(in) :: m
    real(4), intent(in) :: v(m)
    write (*, '(a, ":", *(1x, es16.8))') what, v
  end subroutine
end program
