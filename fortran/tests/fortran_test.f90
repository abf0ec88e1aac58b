! The Fortran module against the C++ API, bit for bit: a table of solves (every status, both
! equations, estimates and phases), and for each the state at its temperature and volume, the
! saturation at its temperature and pressure and the transport of its state. Each component of
! the module's records is compared with the C++ field of its name (reference.cpp), so that a
! component out of place, an argument passed wrongly or a lost estimate shows by name.
! Exit status 0 when every comparison holds.
program fortran_test
  use, intrinsic :: iso_c_binding
  use, intrinsic :: iso_fortran_env, only: int64, error_unit
  use, intrinsic :: ieee_arithmetic, only: ieee_value, ieee_quiet_nan, ieee_is_nan
  use hwprops
  implicit none

  interface
    integer(c_int) function ref_sizeof(record) bind(c)
      import :: c_int, c_char
      character(kind=c_char), intent(in) :: record(*)
    end function ref_sizeof
    integer(c_int) function ref_solve(equation, pair, x1, x2, phase, t0, v0) bind(c)
      import :: c_int, c_double, c_ptr
      integer(c_int), value :: equation, pair, phase
      real(c_double), value :: x1, x2
      type(c_ptr), value :: t0, v0
    end function ref_solve
    subroutine ref_at(equation, t, v) bind(c)
      import :: c_int, c_double
      integer(c_int), value :: equation
      real(c_double), value :: t, v
    end subroutine ref_at
    integer(c_int) function ref_saturation(equation, x, by_pressure) bind(c)
      import :: c_int, c_double
      integer(c_int), value :: equation, by_pressure
      real(c_double), value :: x
    end function ref_saturation
    integer(c_int) function ref_transport() bind(c)
      import :: c_int
    end function ref_transport
    real(c_double) function ref_quality() bind(c)
      import :: c_double
    end function ref_quality
    integer(c_int) function ref_evaluations() bind(c)
      import :: c_int
    end function ref_evaluations
    integer(c_int) function ref_multiple_states() bind(c)
      import :: c_int
    end function ref_multiple_states
    integer(c_int) function ref_message(out, size) bind(c)
      import :: c_int, c_char
      character(kind=c_char), intent(out) :: out(*)
      integer(c_int), value :: size
    end function ref_message
    real(c_double) function ref_state(name) bind(c)
      import :: c_double, c_char
      character(kind=c_char), intent(in) :: name(*)
    end function ref_state
    integer(c_int) function ref_state_flag(name) bind(c)
      import :: c_int, c_char
      character(kind=c_char), intent(in) :: name(*)
    end function ref_state_flag
    real(c_double) function ref_saturation_value(name) bind(c)
      import :: c_double, c_char
      character(kind=c_char), intent(in) :: name(*)
    end function ref_saturation_value
    integer(c_int) function ref_saturation_status() bind(c)
      import :: c_int
    end function ref_saturation_status
    real(c_double) function ref_transport_value(name) bind(c)
      import :: c_double, c_char
      character(kind=c_char), intent(in) :: name(*)
    end function ref_transport_value
    integer(c_int) function ref_transport_flag(name) bind(c)
      import :: c_int, c_char
      character(kind=c_char), intent(in) :: name(*)
    end function ref_transport_flag
    real(c_double) function ref_surface_tension(t, in_range) bind(c)
      import :: c_double, c_int
      real(c_double), value :: t
      integer(c_int), intent(out) :: in_range
    end function ref_surface_tension
    subroutine ref_critical_point(equation, t, v, p) bind(c)
      import :: c_int, c_double
      integer(c_int), value :: equation
      real(c_double), intent(out) :: t, v, p
    end subroutine ref_critical_point
    integer(c_int) function ref_unread_fields() bind(c)
      import :: c_int
    end function ref_unread_fields
  end interface

  ! One solve: the equation, the pair and its values, the phase, the estimates (NaN: none).
  type :: solve_case
    character(len=40) :: label
    integer :: equation, pair
    real(c_double) :: x1, x2
    integer :: phase
    real(c_double) :: t0, v0
    integer :: expected_status
  end type solve_case

  integer, parameter :: lib = HWPROPS_EQUATION_LIBRARY, eos17 = HWPROPS_EQUATION_IAPWS2017
  integer, parameter :: auto = HWPROPS_PHASE_AUTOMATIC
  real(c_double) :: nan
  type(solve_case), allocatable :: cases(:)
  integer :: failures = 0, i

  nan = ieee_value(0.0_c_double, ieee_quiet_nan)
  allocate(cases, source=[ &
    solve_case("PT compressed liquid", lib, HWPROPS_PRESSURE_TEMPERATURE, 1.0d5, 25.0d0, auto, &
               nan, nan, HWPROPS_OK), &
    solve_case("PT with both estimates", lib, HWPROPS_PRESSURE_TEMPERATURE, 4196985.38917d0, &
               300.0d0, auto, 290.0d0, 0.045d0, HWPROPS_OK), &
    solve_case("Ph with a temperature estimate", lib, HWPROPS_ENTHALPY_PRESSURE, 3.0d6, 2.0d6, &
               auto, 250.0d0, nan, HWPROPS_OK), &
    solve_case("Ph two-phase", lib, HWPROPS_ENTHALPY_PRESSURE, 1.5d6, 1.0d5, auto, nan, nan, &
               HWPROPS_TWO_PHASE), &
    solve_case("Tx two-phase", lib, HWPROPS_TEMPERATURE_QUALITY, 150.0d0, 0.25d0, auto, nan, &
               nan, HWPROPS_TWO_PHASE), &
    solve_case("Px saturated vapour", lib, HWPROPS_PRESSURE_QUALITY, 5.0d6, 1.0d0, auto, nan, &
               nan, HWPROPS_TWO_PHASE), &
    solve_case("Ps vapour", lib, HWPROPS_PRESSURE_ENTROPY, 1.0d6, 7000.0d0, auto, nan, nan, &
               HWPROPS_OK), &
    solve_case("Th supercritical", lib, HWPROPS_TEMPERATURE_ENTHALPY, 400.0d0, 2.0d6, auto, nan, nan, &
               HWPROPS_OK), &
    solve_case("vs supercritical", lib, HWPROPS_VOLUME_ENTROPY, 0.01d0, 6000.0d0, auto, nan, &
               nan, HWPROPS_OK), &
    solve_case("PT superheated liquid", lib, HWPROPS_PRESSURE_TEMPERATURE, 1.0d5, 120.0d0, &
               HWPROPS_PHASE_LIQUID, nan, nan, HWPROPS_OK), &
    solve_case("PT subcooled vapour", lib, HWPROPS_PRESSURE_TEMPERATURE, 1.2d5, 101.0d0, &
               HWPROPS_PHASE_VAPOUR, nan, nan, HWPROPS_OK), &
    solve_case("PT above the range", lib, HWPROPS_PRESSURE_TEMPERATURE, 2.0d8, 25.0d0, auto, &
               nan, nan, HWPROPS_OUT_OF_RANGE), &
    solve_case("PT NaN", lib, HWPROPS_PRESSURE_TEMPERATURE, nan, 25.0d0, auto, nan, nan, &
               HWPROPS_INVALID_INPUT), &
    solve_case("unknown pair", lib, 99, 1.0d5, 25.0d0, auto, nan, nan, HWPROPS_INVALID_INPUT), &
    solve_case("2017 PT liquid", eos17, HWPROPS_PRESSURE_TEMPERATURE, 1.0d5, 25.0d0, auto, nan, &
               nan, HWPROPS_OK), &
    solve_case("2017 Ts vapour", eos17, HWPROPS_TEMPERATURE_ENTROPY, 200.0d0, 6500.0d0, auto, &
               nan, nan, HWPROPS_OK), &
    solve_case("2017 hs two-phase", eos17, HWPROPS_ENTHALPY_ENTROPY, 1.5d6, 4000.0d0, auto, &
               nan, nan, HWPROPS_TWO_PHASE), &
    solve_case("2017 solid", eos17, HWPROPS_PRESSURE_TEMPERATURE, 1.0d9, 0.0d0, auto, nan, nan, &
               HWPROPS_OUT_OF_RANGE), &
    solve_case("unknown equation", 7, HWPROPS_PRESSURE_TEMPERATURE, 1.0d5, 25.0d0, auto, nan, &
               nan, HWPROPS_INVALID_INPUT) ])

  call check_layout()
  do i = 1, size(cases)
    call check_solve(cases(i))
  end do
  call check_surface_tension_and_critical_points()
  if (ref_unread_fields() /= 0) call fail("fields", "fields of the library not compared")

  if (failures > 0) then
    write (error_unit, '(i0, a)') failures, " comparisons failed"
    error stop 1
  end if
  print '(a, i0, a)', "fortran module: ", size(cases), " solves agree with the C++ API bit for bit"

contains

  subroutine fail(label, what)
    character(len=*), intent(in) :: label, what
    write (error_unit, '(a, ": ", a)') trim(label), what
    failures = failures + 1
  end subroutine fail

  ! Bit for bit, NaN equal to NaN of the same bits.
  subroutine same(label, name, a, b)
    character(len=*), intent(in) :: label, name
    real(c_double), intent(in) :: a, b
    character(len=80) :: text
    if (transfer(a, 0_int64) /= transfer(b, 0_int64)) then
      write (text, '(2es25.17)') a, b
      call fail(label, name // " differs:" // trim(text))
    end if
  end subroutine same

  subroutine same_int(label, name, a, b)
    character(len=*), intent(in) :: label, name
    integer, intent(in) :: a, b
    character(len=40) :: text
    if (a /= b) then
      write (text, '(2(1x, i0))') a, b
      call fail(label, name // " differs:" // trim(text))
    end if
  end subroutine same_int

  ! Every component of a state with the C++ field of its name.
  subroutine compare_state(label, s)
    character(len=*), intent(in) :: label
    type(hwprops_state), intent(in) :: s
    call same(label, "temperature", s%temperature, ref_state(c_str("temperature")))
    call same(label, "pressure", s%pressure, ref_state(c_str("pressure")))
    call same(label, "volume", s%volume, ref_state(c_str("volume")))
    call same(label, "density", s%density, ref_state(c_str("density")))
    call same(label, "helmholtz_energy", s%helmholtz_energy, ref_state(c_str("helmholtz_energy")))
    call same(label, "entropy", s%entropy, ref_state(c_str("entropy")))
    call same(label, "internal_energy", s%internal_energy, ref_state(c_str("internal_energy")))
    call same(label, "enthalpy", s%enthalpy, ref_state(c_str("enthalpy")))
    call same(label, "dv_dh_at_p", s%dv_dh_at_p, ref_state(c_str("dv_dh_at_p")))
    call same(label, "dv_dp_at_h", s%dv_dp_at_h, ref_state(c_str("dv_dp_at_h")))
    call same(label, "dp_dt_at_v", s%dp_dt_at_v, ref_state(c_str("dp_dt_at_v")))
    call same(label, "dp_dv_at_t", s%dp_dv_at_t, ref_state(c_str("dp_dv_at_t")))
    call same(label, "dp_dv_at_s", s%dp_dv_at_s, ref_state(c_str("dp_dv_at_s")))
    call same(label, "ds_dt_at_v", s%ds_dt_at_v, ref_state(c_str("ds_dt_at_v")))
    call same(label, "ds_dp_at_t", s%ds_dp_at_t, ref_state(c_str("ds_dp_at_t")))
    call same(label, "ds_dp_at_v", s%ds_dp_at_v, ref_state(c_str("ds_dp_at_v")))
    call same(label, "ds_dv_at_p", s%ds_dv_at_p, ref_state(c_str("ds_dv_at_p")))
    call same(label, "dh_dt_at_p", s%dh_dt_at_p, ref_state(c_str("dh_dt_at_p")))
    call same(label, "dh_dv_at_t", s%dh_dv_at_t, ref_state(c_str("dh_dv_at_t")))
    call same(label, "dh_dp_at_v", s%dh_dp_at_v, ref_state(c_str("dh_dp_at_v")))
    call same(label, "joule_thomson", s%joule_thomson, ref_state(c_str("joule_thomson")))
    call same(label, "speed_of_sound", s%speed_of_sound, ref_state(c_str("speed_of_sound")))
    call same(label, "cp", s%cp, ref_state(c_str("cp")))
    call same(label, "cv", s%cv, ref_state(c_str("cv")))
    call same(label, "isentropic_expansion", s%isentropic_expansion, &
              ref_state(c_str("isentropic_expansion")))
    call same(label, "du_dp_at_v", s%du_dp_at_v, ref_state(c_str("du_dp_at_v")))
    call same_int(label, "metastable", s%metastable, ref_state_flag(c_str("metastable")))
    call same_int(label, "unstable", s%unstable, ref_state_flag(c_str("unstable")))
    call same_int(label, "equation", s%equation, ref_state_flag(c_str("equation")))
  end subroutine compare_state

  ! The C status of a saturation from the C++ one: below the triple point and above the critical
  ! point are out of range.
  integer function saturation_code(cpp_status)
    integer, intent(in) :: cpp_status
    select case (cpp_status)
    case (0)
      saturation_code = HWPROPS_OK
    case (1, 2)
      saturation_code = HWPROPS_OUT_OF_RANGE
    case (3)
      saturation_code = HWPROPS_NO_CONVERGENCE
    case default
      saturation_code = HWPROPS_INVALID_INPUT
    end select
  end function saturation_code

  subroutine compare_saturation(label, s)
    character(len=*), intent(in) :: label
    type(hwprops_saturation), intent(in) :: s
    call same_int(label, "saturation status", s%status, saturation_code(ref_saturation_status()))
    call same(label, "t", s%t, ref_saturation_value(c_str("t")))
    call same(label, "p", s%p, ref_saturation_value(c_str("p")))
    call same(label, "v_liquid", s%v_liquid, ref_saturation_value(c_str("v_liquid")))
    call same(label, "v_vapour", s%v_vapour, ref_saturation_value(c_str("v_vapour")))
    call same(label, "h_liquid", s%h_liquid, ref_saturation_value(c_str("h_liquid")))
    call same(label, "h_vapour", s%h_vapour, ref_saturation_value(c_str("h_vapour")))
    call same(label, "s_liquid", s%s_liquid, ref_saturation_value(c_str("s_liquid")))
    call same(label, "s_vapour", s%s_vapour, ref_saturation_value(c_str("s_vapour")))
    call same(label, "u_liquid", s%u_liquid, ref_saturation_value(c_str("u_liquid")))
    call same(label, "u_vapour", s%u_vapour, ref_saturation_value(c_str("u_vapour")))
    call same(label, "dpdt", s%dpdt, ref_saturation_value(c_str("dpdt")))
    call same(label, "dtdp", s%dtdp, ref_saturation_value(c_str("dtdp")))
    call same(label, "dvdp_liquid", s%dvdp_liquid, ref_saturation_value(c_str("dvdp_liquid")))
    call same(label, "dvdp_vapour", s%dvdp_vapour, ref_saturation_value(c_str("dvdp_vapour")))
    call same(label, "dhdp_liquid", s%dhdp_liquid, ref_saturation_value(c_str("dhdp_liquid")))
    call same(label, "dhdp_vapour", s%dhdp_vapour, ref_saturation_value(c_str("dhdp_vapour")))
    call same(label, "dsdp_liquid", s%dsdp_liquid, ref_saturation_value(c_str("dsdp_liquid")))
    call same(label, "dsdp_vapour", s%dsdp_vapour, ref_saturation_value(c_str("dsdp_vapour")))
    call same(label, "dudp_liquid", s%dudp_liquid, ref_saturation_value(c_str("dudp_liquid")))
    call same(label, "dudp_vapour", s%dudp_vapour, ref_saturation_value(c_str("dudp_vapour")))
  end subroutine compare_saturation

  subroutine compare_transport(label, s)
    character(len=*), intent(in) :: label
    type(hwprops_state), intent(in) :: s
    type(hwprops_transport_values) :: tr
    integer :: status
    status = hwprops_transport(s, tr)
    call same_int(label, "transport status", status, ref_transport())
    call same_int(label, "transport status field", tr%status, status)
    call same(label, "viscosity", tr%viscosity, ref_transport_value(c_str("viscosity")))
    call same(label, "thermal_conductivity", tr%thermal_conductivity, &
              ref_transport_value(c_str("thermal_conductivity")))
    call same(label, "kinematic_viscosity", tr%kinematic_viscosity, &
              ref_transport_value(c_str("kinematic_viscosity")))
    call same(label, "thermal_diffusivity", tr%thermal_diffusivity, &
              ref_transport_value(c_str("thermal_diffusivity")))
    call same(label, "prandtl", tr%prandtl, ref_transport_value(c_str("prandtl")))
    call same_int(label, "viscosity_in_range", tr%viscosity_in_range, &
                  ref_transport_flag(c_str("viscosity_in_range")))
    call same_int(label, "conductivity_in_range", tr%conductivity_in_range, &
                  ref_transport_flag(c_str("conductivity_in_range")))
    call same_int(label, "releases_definition", tr%releases_definition, &
                  ref_transport_flag(c_str("releases_definition")))
  end subroutine compare_transport

  subroutine check_solve(c)
    type(solve_case), intent(in) :: c
    type(hwprops_result) :: r
    type(hwprops_state) :: s
    type(hwprops_saturation) :: sat
    type(hwprops_transport_values) :: tr
    real(c_double), target :: t0, v0
    type(c_ptr) :: t_ptr, v_ptr
    character(kind=c_char) :: buffer(HWPROPS_MESSAGE_SIZE)
    character(len=:), allocatable :: label
    integer :: status, expected, n, by_pressure
    logical :: has_t0, has_v0
    label = trim(c%label)
    has_t0 = .not. ieee_is_nan(c%t0)
    has_v0 = .not. ieee_is_nan(c%v0)
    t0 = c%t0
    v0 = c%v0
    t_ptr = c_null_ptr
    v_ptr = c_null_ptr
    if (has_t0) t_ptr = c_loc(t0)
    if (has_v0) v_ptr = c_loc(v0)
    ! The optional arguments as a caller writes them: only those given.
    if (has_t0 .and. has_v0) then
      status = hwprops_solve(c%pair, c%x1, c%x2, r, phase=c%phase, t_estimate=c%t0, &
                             v_estimate=c%v0, equation=c%equation)
    else if (has_t0) then
      status = hwprops_solve(c%pair, c%x1, c%x2, r, phase=c%phase, t_estimate=c%t0, &
                             equation=c%equation)
    else if (c%equation == lib .and. c%phase == auto) then
      status = hwprops_solve(c%pair, c%x1, c%x2, r)
    else
      status = hwprops_solve(c%pair, c%x1, c%x2, r, equation=c%equation, phase=c%phase)
    end if
    expected = ref_solve(c%equation, c%pair, c%x1, c%x2, c%phase, t_ptr, v_ptr)
    call same_int(label, "status", status, expected)
    call same_int(label, "status field", r%status, status)
    call same_int(label, "expected status", status, c%expected_status)
    call same_int(label, "evaluations", r%evaluations, ref_evaluations())
    call same(label, "quality", r%quality, ref_quality())
    if (r%multiple_states .neqv. (ref_multiple_states() /= 0)) &
      call fail(label, "multiple_states differs")
    n = ref_message(buffer, HWPROPS_MESSAGE_SIZE)
    if (len(r%message) /= n) then
      call fail(label, "message length differs: '" // r%message // "'")
    else if (r%message /= transfer(buffer(1:n), repeat(' ', n))) then
      call fail(label, "message differs: '" // r%message // "'")
    end if
    if ((status == HWPROPS_OK .or. status == HWPROPS_TWO_PHASE) .eqv. (n > 0)) &
      call fail(label, "a message for a state, or none for a failure")
    call compare_state(label, r%state)
    call compare_saturation(label // " (its saturation)", r%saturation)
    call compare_transport(label, r%state)
    ! The named transport statuses: a mixture has none of its own, a single phase has them.
    if (status == HWPROPS_TWO_PHASE) then
      call same_int(label, "mixture's transport", hwprops_transport(r%state, tr), &
                    HWPROPS_TRANSPORT_MIXTURE)
    else if (status == HWPROPS_OK) then
      call same_int(label, "state's transport", hwprops_transport(r%state, tr), &
                    HWPROPS_TRANSPORT_OK)
    else
      call same_int(label, "no state's transport", hwprops_transport(r%state, tr), &
                    HWPROPS_TRANSPORT_NO_STATE)
      return
    end if

    ! The state at its own temperature and volume, and the saturation at its temperature and
    ! pressure.
    status = hwprops_at(r%state%temperature, r%state%volume, s, equation=c%equation)
    call ref_at(c%equation, r%state%temperature, r%state%volume)
    call same_int(label, "at status", status, HWPROPS_OK)
    call compare_state(label // " (at)", s)
    call compare_transport(label // " (at)", s)
    do by_pressure = 0, 1
      if (by_pressure == 0) then
        status = hwprops_saturation_at_temperature(r%state%temperature, sat, equation=c%equation)
        expected = saturation_code(ref_saturation(c%equation, r%state%temperature, 0))
      else
        status = hwprops_saturation_at_pressure(r%state%pressure, sat, equation=c%equation)
        expected = saturation_code(ref_saturation(c%equation, r%state%pressure, 1))
      end if
      call same_int(label, "saturation status", status, expected)
      call compare_saturation(label // " (saturation)", sat)
    end do
  end subroutine check_solve

  subroutine check_surface_tension_and_critical_points()
    real(c_double) :: temperatures(4) = [1.0d0, 25.0d0, 300.0d0, 380.0d0]
    real(c_double) :: t, v, p, rt, rv, rp
    logical :: in_range
    integer(c_int) :: ref_in_range
    integer :: k, e
    do k = 1, size(temperatures)
      call same("surface tension", "sigma", hwprops_surface_tension(temperatures(k), in_range), &
                ref_surface_tension(temperatures(k), ref_in_range))
      if (in_range .neqv. (ref_in_range /= 0)) call fail("surface tension", "in_range differs")
    end do
    do e = lib, eos17
      k = hwprops_critical_point(t, v, p, equation=e)
      call ref_critical_point(e, rt, rv, rp)
      call same("critical point", "t", t, rt)
      call same("critical point", "v", v, rv)
      call same("critical point", "p", p, rp)
    end do
  end subroutine check_surface_tension_and_critical_points

  ! The layout of the bind(c) records is the C one: a field added to the C records without its
  ! component here changes the size.
  subroutine check_layout()
    type(hwprops_state) :: s
    type(hwprops_saturation) :: sat
    type(hwprops_transport_values) :: tr
    call same_int("layout", "hwprops_state", int(c_sizeof(s)), ref_sizeof(c_str("state")))
    call same_int("layout", "hwprops_saturation", int(c_sizeof(sat)), &
                  ref_sizeof(c_str("saturation")))
    call same_int("layout", "hwprops_transport_values", int(c_sizeof(tr)), &
                  ref_sizeof(c_str("transport")))
    call same_int("layout", "hwprops_result", hwprops_c_result_size(), ref_sizeof(c_str("result")))
  end subroutine check_layout

  function c_str(text) result(s)
    character(len=*), intent(in) :: text
    character(len=len(text) + 1, kind=c_char) :: s
    s = text // c_null_char
  end function c_str

end program fortran_test
