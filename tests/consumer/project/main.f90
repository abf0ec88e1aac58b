! A user's Fortran program on the installed module: the vapour reference state (300 deg C,
! 0.05 m3/kg) solved by pressure and temperature; exit status 0 when found.
program fortran_consumer
  use hwprops
  implicit none
  type(hwprops_result) :: r
  integer :: status
  status = hwprops_solve(HWPROPS_PRESSURE_TEMPERATURE, 4196985.38917d0, 300.0d0, r, &
                         t_estimate=290.0d0)
  if (status /= HWPROPS_OK .or. r%state%temperature /= 300.0d0 .or. &
      abs(r%state%volume - 0.05d0) >= 1.0d-12) then
    print '(a)', "fortran consumer: " // r%message
    error stop 1
  end if
end program fortran_consumer
