! Random numbers and summary statistics through the library's Fortran names,
! with default INTEGERs of the integer model the program is built for (the
! stream and task handles are 8 bytes, the task's parameter and method
! 4 bytes, its estimates 8 bytes in both models). Exits 0 when all holds.
program stats_fortran
  implicit none
  integer(4), external :: vslnewstream, vsldeletestream, vdrnguniform, vdrnggaussian
  integer(4), external :: vsldssnewtask, vsldssedittask, vsldsscompute, vslssdeletetask
  integer, parameter :: n = 4000
  integer(8) :: stream, twin, task
  integer :: brng, seed, method, p, storage, nobs, failures
  integer(4) :: edit_mean, edit_variance, task_method
  integer(8) :: estimates
  double precision :: u(n), again(n), g(n), w(1), mean(1), variance(1), own_mean, own_variance
  integer :: indices(1)

  failures = 0
  brng = 7
  seed = 777
  method = 0
  p = 1
  storage = 0
  nobs = n
  edit_mean = 1
  edit_variance = 2
  task_method = 1
  estimates = 3

  call check(vslnewstream(stream, brng, seed) == 0 .and. stream /= 0, 'stream created')
  call check(vslnewstream(twin, brng, seed) == 0, 'second stream created')
  call check(vdrnguniform(method, stream, nobs, u, -1d0, 3d0) == 0, 'uniform numbers drawn')
  call check(vdrnguniform(method, twin, nobs, again, -1d0, 3d0) == 0, 'same seed drawn again')
  call check(all(u == again), 'the same seed gives the same numbers')
  call check(all(u >= -1d0 .and. u < 3d0), 'uniform numbers lie in [-1, 3)')

  call check(vsldssnewtask(task, p, nobs, storage, u, w, indices) == 0, 'task created')
  call check(vsldssedittask(task, edit_mean, mean) == 0, 'mean registered')
  call check(vsldssedittask(task, edit_variance, variance) == 0, 'variance registered')
  call check(vsldsscompute(task, estimates, task_method) == 0, 'task computed')
  call check(vslssdeletetask(task) == 0 .and. task == 0, 'task deleted')
  own_mean = sum(u) / n
  own_variance = sum((u - own_mean)**2) / (n - 1)
  call check(abs(mean(1) - own_mean) < 1d-12 .and. abs(variance(1) - own_variance) < 1d-12, &
             'the task''s uniform moments are the data''s')

  call check(vdrnggaussian(method, stream, nobs, g, 3d0, 2d0) == 0, 'Gaussian numbers drawn')
  call check(vsldssnewtask(task, p, nobs, storage, g, w, indices) == 0, 'task created again')
  call check(vsldssedittask(task, edit_mean, mean) == 0, 'mean registered again')
  call check(vsldssedittask(task, edit_variance, variance) == 0, 'variance registered again')
  call check(vsldsscompute(task, estimates, task_method) == 0, 'task computed again')
  call check(vslssdeletetask(task) == 0, 'task deleted again')
  own_mean = sum(g) / n
  own_variance = sum((g - own_mean)**2) / (n - 1)
  call check(abs(mean(1) - own_mean) < 1d-12 .and. abs(variance(1) - own_variance) < 1d-11, &
             'the task''s Gaussian moments are the data''s')
  call check(abs(mean(1) - 3d0) < 0.15d0 .and. abs(sqrt(variance(1)) - 2d0) < 0.15d0, &
             'Gaussian mean near 3 and deviation near 2')

  call check(vsldeletestream(stream) == 0 .and. stream == 0, 'stream deleted')
  call check(vsldeletestream(twin) == 0, 'second stream deleted')
  print '(i0, a)', failures, ' failures'
  if (failures /= 0) error stop 1

contains

  subroutine check(ok, what)
    logical, intent(in) :: ok
    character(*), intent(in) :: what
    if (ok) then
      print '(2a)', 'ok ', what
    else
      print '(2a)', 'FAILED ', what
      failures = failures + 1
    end if
  end subroutine check

end program stats_fortran
