! Embedding the property library from Fortran: solve a state, read its properties and its
! transport, the saturation line at one temperature, and a two-phase mixture in another
! reference state with its derivatives.
program embed_fortran
  use, intrinsic :: iso_c_binding, only: c_double
  use hwprops
  implicit none
  type(hwprops_result) :: r
  type(hwprops_saturation) :: sat
  type(hwprops_transport_values) :: tr

  if (hwprops_solve(HWPROPS_PRESSURE_TEMPERATURE, 25.0d6, 250.0d0, r, &
                    t_estimate=240.0d0, v_estimate=0.00105d0) /= HWPROPS_OK) then
    print '(a)', "failed: " // r%message
    error stop 1
  end if
  print '(a, es13.6, a, es13.6, a, f8.2, a)', "v = ", r%state%volume, " m3/kg, h = ", &
    r%state%enthalpy, " J/kg, speed of sound = ", r%state%speed_of_sound, " m/s"
  if (hwprops_transport(r%state, tr) == HWPROPS_TRANSPORT_OK) &
    print '(a, es13.6, a, f8.5, a)', "viscosity = ", tr%viscosity, " Pa s, conductivity = ", &
      tr%thermal_conductivity, " W/(m K)"

  ! A failure carries its reason as a Fortran string of its own length.
  if (hwprops_solve(HWPROPS_PRESSURE_TEMPERATURE, 2.0d8, 25.0d0, r) == HWPROPS_OUT_OF_RANGE) &
    print '(a)', "200 MPa: " // r%message

  ! The IAPWS-2017 equation's saturation at 100 deg C.
  if (hwprops_saturation_at_temperature(100.0d0, sat, &
                                        equation=HWPROPS_EQUATION_IAPWS2017) == HWPROPS_OK) &
    print '(a, f10.2, a, f10.1, a)', "saturation at 100 deg C: p = ", sat%p, " Pa, h_vapour - h_liquid = ", &
      sat%h_vapour - sat%h_liquid, " J/kg"

  ! Enthalpies from the saturated liquid at 101.325 kPa (h = s = 0 there): a mixture at 1 bar
  ! given its enthalpy in that reference, and what a homogeneous two-phase model needs of it.
  if (hwprops_solve(HWPROPS_ENTHALPY_PRESSURE, 1.0d6, 1.0d5, r, &
                    reference=hwprops_reference_normal_boiling_point()) == HWPROPS_TWO_PHASE) then
    print '(a, f6.4, a, f8.3, a, es12.5, a)', "h = 1e6 J/kg from the boiling point: quality ", &
      r%quality, ", T = ", r%state%temperature, " deg C, (dv/dh)p = ", r%state%dv_dh_at_p, &
      " m3/J"
    print '(a, es12.5, a, f8.3, a)', "  (dv/dp)h = ", r%state%dv_dp_at_h, &
      " m3/(kg Pa), speed of sound ", r%state%speed_of_sound, " m/s"
  end if
end program embed_fortran
