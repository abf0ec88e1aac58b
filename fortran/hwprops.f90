! The property library from Fortran 2008: the C interface (hwprops/hwprops_c.h) through
! iso_c_binding, with optional arguments for the phase, the estimates and the equation, the
! message as a Fortran character string and nothing a caller has to do with pointers.
! Units as everywhere in the library: temperature in deg C, pressure in Pa, specific volume in
! m3/kg, energies in J/kg, entropy in J/(kg K).
!
!   use hwprops
!   type(hwprops_result) :: r
!   if (hwprops_solve(HWPROPS_PRESSURE_TEMPERATURE, 1.0d5, 25.0d0, r) == HWPROPS_OK) &
!     print *, r%state%volume, r%state%enthalpy
!
! The records hwprops_state, hwprops_saturation and hwprops_transport_values are the C ones
! (bind(c), one component per C field, in the C order): a field added to a C record is one line
! in its type here. hwprops_result is a Fortran type: the C record's message becomes an
! allocatable character string of its own length, multiple_states a logical.
! Every function is reentrant, as the C interface is, and prints nothing.
!
! A reference state for energy and entropy (hwprops_reference, made by the hwprops_reference_
! functions) is an optional argument of hwprops_solve, hwprops_at and both saturation functions:
! given enthalpies, energies and entropies are read in it and the results come back in it.
!   r%status = hwprops_solve(HWPROPS_PRESSURE_QUALITY, 101325.0d0, 0.0d0, r, &
!                            reference=hwprops_reference_normal_boiling_point())
!   ! r%state%enthalpy and r%state%entropy are 0 to rounding
module hwprops
  use, intrinsic :: iso_c_binding, only: c_int, c_double, c_char, c_null_char, c_ptr, &
                                         c_null_ptr, c_loc
  use, intrinsic :: ieee_arithmetic, only: ieee_value, ieee_quiet_nan
  implicit none
  private

  ! Statuses.
  integer, parameter, public :: HWPROPS_OK = 0
  integer, parameter, public :: HWPROPS_TWO_PHASE = 1
  integer, parameter, public :: HWPROPS_NO_CONVERGENCE = 2
  integer, parameter, public :: HWPROPS_OUT_OF_RANGE = 3
  integer, parameter, public :: HWPROPS_INVALID_INPUT = 4
  integer, parameter, public :: HWPROPS_INTERNAL_ERROR = 5

  ! Pairs of given values, (x1, x2) in the order of the name.
  integer, parameter, public :: HWPROPS_PRESSURE_ENERGY = 1
  integer, parameter, public :: HWPROPS_PRESSURE_ENTROPY = 2
  integer, parameter, public :: HWPROPS_ENTHALPY_PRESSURE = 3
  integer, parameter, public :: HWPROPS_PRESSURE_TEMPERATURE = 4
  integer, parameter, public :: HWPROPS_PRESSURE_VOLUME = 5
  integer, parameter, public :: HWPROPS_ENTHALPY_VOLUME = 6
  integer, parameter, public :: HWPROPS_ENERGY_VOLUME = 7
  integer, parameter, public :: HWPROPS_TEMPERATURE_ENTHALPY = 8
  integer, parameter, public :: HWPROPS_TEMPERATURE_ENTROPY = 9
  integer, parameter, public :: HWPROPS_TEMPERATURE_ENERGY = 10
  integer, parameter, public :: HWPROPS_VOLUME_ENTROPY = 11
  integer, parameter, public :: HWPROPS_ENTHALPY_ENTROPY = 12
  integer, parameter, public :: HWPROPS_PRESSURE_QUALITY = 13
  integer, parameter, public :: HWPROPS_TEMPERATURE_QUALITY = 14

  ! Equations of state.
  integer, parameter, public :: HWPROPS_EQUATION_LIBRARY = 0
  integer, parameter, public :: HWPROPS_EQUATION_IAPWS2017 = 1
  integer, parameter, public :: HWPROPS_EQUATION_IAPWS95 = 2  ! ordinary water

  ! Phases.
  integer, parameter, public :: HWPROPS_PHASE_AUTOMATIC = 0
  integer, parameter, public :: HWPROPS_PHASE_LIQUID = 1
  integer, parameter, public :: HWPROPS_PHASE_VAPOUR = 2

  ! Statuses of the transport of a state.
  integer, parameter, public :: HWPROPS_TRANSPORT_OK = 0
  integer, parameter, public :: HWPROPS_TRANSPORT_NO_STATE = 1
  integer, parameter, public :: HWPROPS_TRANSPORT_UNSTABLE = 2
  integer, parameter, public :: HWPROPS_TRANSPORT_MIXTURE = 3
  integer, parameter, public :: HWPROPS_TRANSPORT_NO_FORMULAS = 4  ! none for its equation yet

  integer, parameter, public :: HWPROPS_MESSAGE_SIZE = 320

  ! Kinds of reference state: the C HWPROPS_REFERENCE_ names with KIND_, as Fortran names are
  ! blind to case and hwprops_reference_own() and the like are the functions that make each.
  ! OWN: each equation's own zero, what every function gives without a reference;
  ! TRIPLE_POINT_LIQUID: u = s = 0 for the saturated liquid at the triple point;
  ! NORMAL_BOILING_POINT: h = s = 0 for the saturated liquid at 101.325 kPa; CUSTOM: h and s as
  ! given for the state at the given t and p.
  integer, parameter, public :: HWPROPS_REFERENCE_KIND_OWN = 0
  integer, parameter, public :: HWPROPS_REFERENCE_KIND_TRIPLE_POINT_LIQUID = 1
  integer, parameter, public :: HWPROPS_REFERENCE_KIND_NORMAL_BOILING_POINT = 2
  integer, parameter, public :: HWPROPS_REFERENCE_KIND_CUSTOM = 3

  ! Every property at one (temperature, volume); the derivative names read
  ! d(first)/d(second) at constant (third).
  type, bind(c), public :: hwprops_state
    real(c_double) :: temperature, pressure, volume, density
    real(c_double) :: helmholtz_energy, entropy, internal_energy, enthalpy
    real(c_double) :: dv_dh_at_p, dv_dp_at_h, dp_dt_at_v, dp_dv_at_t, dp_dv_at_s
    real(c_double) :: ds_dt_at_v, ds_dp_at_t, ds_dp_at_v, ds_dv_at_p
    real(c_double) :: dh_dt_at_p, dh_dv_at_t, dh_dp_at_v
    real(c_double) :: joule_thomson, speed_of_sound, cp, cv, isentropic_expansion
    integer(c_int) :: metastable  ! 1: a superheated liquid or subcooled vapour
    integer(c_int) :: unstable    ! 1: no state of the fluid
    integer(c_int) :: equation    ! HWPROPS_EQUATION_LIBRARY, _IAPWS2017 or _IAPWS95
    real(c_double) :: du_dp_at_v  ! m3/kg; after the flags, where the C record has it
  end type hwprops_state

  ! The saturated liquid and vapour at one temperature and pressure, and the slopes along the
  ! line: dtdp = 1/dpdt (K/Pa) and d/dp of each phase's v, h, s, u as the line is followed.
  type, bind(c), public :: hwprops_saturation
    integer(c_int) :: status
    real(c_double) :: t, p
    real(c_double) :: v_liquid, v_vapour
    real(c_double) :: h_liquid, h_vapour
    real(c_double) :: s_liquid, s_vapour
    real(c_double) :: u_liquid, u_vapour
    real(c_double) :: dpdt
    real(c_double) :: dtdp
    real(c_double) :: dvdp_liquid, dvdp_vapour
    real(c_double) :: dhdp_liquid, dhdp_vapour
    real(c_double) :: dsdp_liquid, dsdp_vapour
    real(c_double) :: dudp_liquid, dudp_vapour
  end type hwprops_saturation

  ! Transport of a state: every number NaN and every flag 0 unless status is
  ! HWPROPS_TRANSPORT_OK.
  type, bind(c), public :: hwprops_transport_values
    integer(c_int) :: status
    real(c_double) :: viscosity             ! Pa s
    real(c_double) :: thermal_conductivity  ! W/(m K)
    real(c_double) :: kinematic_viscosity   ! m2/s
    real(c_double) :: thermal_diffusivity   ! m2/s
    real(c_double) :: prandtl
    integer(c_int) :: viscosity_in_range
    integer(c_int) :: conductivity_in_range
    integer(c_int) :: releases_definition
  end type hwprops_transport_values

  ! A reference state, the C record: its kind, and for HWPROPS_REFERENCE_KIND_CUSTOM the
  ! enthalpy h (J/kg) and entropy s (J/(kg K)) of the state at t (deg C) and p (Pa). The
  ! hwprops_reference_ functions make one of each kind (t, p, h, s NaN but for a custom one).
  ! An unusable one (an unknown kind, a custom one with a non-finite value or no single-phase
  ! state at its t and p) makes the call HWPROPS_INVALID_INPUT.
  type, bind(c), public :: hwprops_reference
    integer(c_int) :: kind = HWPROPS_REFERENCE_KIND_OWN
    real(c_double) :: t, p, h, s
  end type hwprops_reference

  ! The C record of a solve, as hwprops_c.h lays it out; callers see hwprops_result.
  type, bind(c) :: c_result
    integer(c_int) :: status
    integer(c_int) :: evaluations
    real(c_double) :: quality
    type(hwprops_state) :: state
    type(hwprops_saturation) :: saturation
    character(kind=c_char) :: message(HWPROPS_MESSAGE_SIZE)
    integer(c_int) :: multiple_states
  end type c_result

  ! The result of hwprops_solve. quality: the vapour fraction when HWPROPS_TWO_PHASE, else NaN;
  ! state: NaN unless HWPROPS_OK or HWPROPS_TWO_PHASE; saturation: the mixture's ends when
  ! HWPROPS_TWO_PHASE; message: empty, or the reason naming the given values; multiple_states:
  ! another stable state has the same given values (the lower-pressure one is returned).
  type, public :: hwprops_result
    integer :: status = HWPROPS_INVALID_INPUT
    integer :: evaluations = 0
    real(c_double) :: quality
    type(hwprops_state) :: state
    type(hwprops_saturation) :: saturation
    character(len=:), allocatable :: message
    logical :: multiple_states = .false.
  end type hwprops_result

  ! Size in bytes of the C record of a result, for callers that check the layout.
  public :: hwprops_c_result_size

  public :: hwprops_solve, hwprops_at, hwprops_saturation_at_temperature, &
            hwprops_saturation_at_pressure, hwprops_transport, hwprops_surface_tension, &
            hwprops_critical_point, hwprops_melting_pressure, hwprops_ice_ih_melting_pressure, &
            hwprops_sublimation_pressure, hwprops_solid_at
  public :: hwprops_reference_own, hwprops_reference_triple_point_liquid, &
            hwprops_reference_normal_boiling_point, hwprops_reference_custom

  interface
    integer(c_int) function c_eq_solve(equation, pair, x1, x2, phase, t_estimate, v_estimate, &
                                       out) bind(c, name="hwprops_eq_solve")
      import :: c_int, c_double, c_ptr, c_result
      integer(c_int), value :: equation, pair, phase
      real(c_double), value :: x1, x2
      type(c_ptr), value :: t_estimate, v_estimate
      type(c_result), intent(out) :: out
    end function c_eq_solve

    integer(c_int) function c_ref_solve(equation, reference, pair, x1, x2, phase, t_estimate, &
                                        v_estimate, out) bind(c, name="hwprops_ref_solve")
      import :: c_int, c_double, c_ptr, c_result, hwprops_reference
      integer(c_int), value :: equation, pair, phase
      type(hwprops_reference), intent(in) :: reference
      real(c_double), value :: x1, x2
      type(c_ptr), value :: t_estimate, v_estimate
      type(c_result), intent(out) :: out
    end function c_ref_solve

    integer(c_int) function c_ref_at(equation, reference, t, v, out) bind(c, name="hwprops_ref_at")
      import :: c_int, c_double, hwprops_state, hwprops_reference
      integer(c_int), value :: equation
      type(hwprops_reference), intent(in) :: reference
      real(c_double), value :: t, v
      type(hwprops_state), intent(out) :: out
    end function c_ref_at

    integer(c_int) function c_ref_saturation_at_temperature(equation, reference, t, out) &
        bind(c, name="hwprops_ref_saturation_at_temperature")
      import :: c_int, c_double, hwprops_saturation, hwprops_reference
      integer(c_int), value :: equation
      type(hwprops_reference), intent(in) :: reference
      real(c_double), value :: t
      type(hwprops_saturation), intent(out) :: out
    end function c_ref_saturation_at_temperature

    integer(c_int) function c_ref_saturation_at_pressure(equation, reference, p, out) &
        bind(c, name="hwprops_ref_saturation_at_pressure")
      import :: c_int, c_double, hwprops_saturation, hwprops_reference
      integer(c_int), value :: equation
      type(hwprops_reference), intent(in) :: reference
      real(c_double), value :: p
      type(hwprops_saturation), intent(out) :: out
    end function c_ref_saturation_at_pressure

    integer(c_int) function c_eq_at(equation, t, v, out) bind(c, name="hwprops_eq_at")
      import :: c_int, c_double, hwprops_state
      integer(c_int), value :: equation
      real(c_double), value :: t, v
      type(hwprops_state), intent(out) :: out
    end function c_eq_at

    integer(c_int) function c_eq_saturation_at_temperature(equation, t, out) &
        bind(c, name="hwprops_eq_saturation_at_temperature")
      import :: c_int, c_double, hwprops_saturation
      integer(c_int), value :: equation
      real(c_double), value :: t
      type(hwprops_saturation), intent(out) :: out
    end function c_eq_saturation_at_temperature

    integer(c_int) function c_eq_saturation_at_pressure(equation, p, out) &
        bind(c, name="hwprops_eq_saturation_at_pressure")
      import :: c_int, c_double, hwprops_saturation
      integer(c_int), value :: equation
      real(c_double), value :: p
      type(hwprops_saturation), intent(out) :: out
    end function c_eq_saturation_at_pressure

    integer(c_int) function c_transport(state, out) bind(c, name="hwprops_transport")
      import :: c_int, hwprops_state, hwprops_transport_values
      type(hwprops_state), intent(in) :: state
      type(hwprops_transport_values), intent(out) :: out
    end function c_transport

    real(c_double) function c_surface_tension(t, in_range) bind(c, name="hwprops_surface_tension")
      import :: c_double, c_int
      real(c_double), value :: t
      integer(c_int), intent(out) :: in_range
    end function c_surface_tension

    integer(c_int) function c_eq_critical_point(equation, t, v, p) &
        bind(c, name="hwprops_eq_critical_point")
      import :: c_int, c_double
      integer(c_int), value :: equation
      real(c_double), intent(out) :: t, v, p
    end function c_eq_critical_point

    real(c_double) function c_melting_pressure(t) bind(c, name="hwprops_melting_pressure")
      import :: c_double
      real(c_double), value :: t
    end function c_melting_pressure

    real(c_double) function c_ice_ih_melting_pressure(t) &
        bind(c, name="hwprops_ice_ih_melting_pressure")
      import :: c_double
      real(c_double), value :: t
    end function c_ice_ih_melting_pressure

    real(c_double) function c_sublimation_pressure(t) bind(c, name="hwprops_sublimation_pressure")
      import :: c_double
      real(c_double), value :: t
    end function c_sublimation_pressure

    integer(c_int) function c_solid_at(t, p) bind(c, name="hwprops_solid_at")
      import :: c_int, c_double
      real(c_double), value :: t, p
    end function c_solid_at
  end interface

contains

  ! The equation asked for, the library's own when absent.
  integer(c_int) function equation_of(equation)
    integer, intent(in), optional :: equation
    equation_of = HWPROPS_EQUATION_LIBRARY
    if (present(equation)) equation_of = int(equation, c_int)
  end function equation_of

  ! The C string of a message (NUL-terminated within its array) as a Fortran string.
  function message_text(chars) result(text)
    character(kind=c_char), intent(in) :: chars(:)
    character(len=:), allocatable :: text
    integer :: n, i
    n = 0
    do while (n < size(chars))
      if (chars(n + 1) == c_null_char) exit
      n = n + 1
    end do
    allocate(character(len=n) :: text)
    do i = 1, n
      text(i:i) = chars(i)
    end do
  end function message_text

  ! Solves for the state of the pair (x1, x2 in the order of its name). phase: the
  ! HWPROPS_PHASE_ constants, automatic when absent; t_estimate (deg C) and v_estimate (m3/kg):
  ! starting estimates, none when absent; equation: HWPROPS_EQUATION_LIBRARY when absent;
  ! reference: the reference state of given and returned energies and entropies, the
  ! equation's own when absent. Returns the status, also in result%status.
  integer function hwprops_solve(pair, x1, x2, result, phase, t_estimate, v_estimate, equation, &
                                 reference)
    integer, intent(in) :: pair
    real(c_double), intent(in) :: x1, x2
    type(hwprops_result), intent(out) :: result
    integer, intent(in), optional :: phase
    real(c_double), intent(in), optional :: t_estimate, v_estimate
    integer, intent(in), optional :: equation
    type(hwprops_reference), intent(in), optional :: reference
    real(c_double), target :: t0, v0
    type(c_ptr) :: t_ptr, v_ptr
    type(c_result) :: c
    integer(c_int) :: ph
    ph = HWPROPS_PHASE_AUTOMATIC
    if (present(phase)) ph = int(phase, c_int)
    t_ptr = c_null_ptr
    v_ptr = c_null_ptr
    if (present(t_estimate)) then
      t0 = t_estimate
      t_ptr = c_loc(t0)
    end if
    if (present(v_estimate)) then
      v0 = v_estimate
      v_ptr = c_loc(v0)
    end if
    if (present(reference)) then
      hwprops_solve = c_ref_solve(equation_of(equation), reference, int(pair, c_int), x1, x2, &
                                  ph, t_ptr, v_ptr, c)
    else
      hwprops_solve = c_eq_solve(equation_of(equation), int(pair, c_int), x1, x2, ph, t_ptr, &
                                 v_ptr, c)
    end if
    result%status = c%status
    result%evaluations = c%evaluations
    result%quality = c%quality
    result%state = c%state
    result%saturation = c%saturation
    result%message = message_text(c%message)
    result%multiple_states = c%multiple_states /= 0
  end function hwprops_solve

  ! Every property at t (deg C) and v (m3/kg). HWPROPS_INVALID_INPUT (and NaN) where the state
  ! is undefined (not finite, T <= 0 K, v <= 0) or the reference unusable.
  integer function hwprops_at(t, v, state, equation, reference)
    real(c_double), intent(in) :: t, v
    type(hwprops_state), intent(out) :: state
    integer, intent(in), optional :: equation
    type(hwprops_reference), intent(in), optional :: reference
    if (present(reference)) then
      hwprops_at = c_ref_at(equation_of(equation), reference, t, v, state)
    else
      hwprops_at = c_eq_at(equation_of(equation), t, v, state)
    end if
  end function hwprops_at

  ! The equation's own saturated states at t (deg C): HWPROPS_OUT_OF_RANGE below the triple
  ! point or above the critical point. Returns the status, also in sat%status.
  integer function hwprops_saturation_at_temperature(t, sat, equation, reference)
    real(c_double), intent(in) :: t
    type(hwprops_saturation), intent(out) :: sat
    integer, intent(in), optional :: equation
    type(hwprops_reference), intent(in), optional :: reference
    if (present(reference)) then
      hwprops_saturation_at_temperature = &
        c_ref_saturation_at_temperature(equation_of(equation), reference, t, sat)
    else
      hwprops_saturation_at_temperature = &
        c_eq_saturation_at_temperature(equation_of(equation), t, sat)
    end if
  end function hwprops_saturation_at_temperature

  ! The same at p (Pa).
  integer function hwprops_saturation_at_pressure(p, sat, equation, reference)
    real(c_double), intent(in) :: p
    type(hwprops_saturation), intent(out) :: sat
    integer, intent(in), optional :: equation
    type(hwprops_reference), intent(in), optional :: reference
    if (present(reference)) then
      hwprops_saturation_at_pressure = &
        c_ref_saturation_at_pressure(equation_of(equation), reference, p, sat)
    else
      hwprops_saturation_at_pressure = c_eq_saturation_at_pressure(equation_of(equation), p, sat)
    end if
  end function hwprops_saturation_at_pressure

  ! Viscosity, thermal conductivity and what follows of a state as hwprops_solve or hwprops_at
  ! give it (its equation component says which equation). Returns the HWPROPS_TRANSPORT_ status,
  ! also in values%status.
  integer function hwprops_transport(state, values)
    type(hwprops_state), intent(in) :: state
    type(hwprops_transport_values), intent(out) :: values
    hwprops_transport = c_transport(state, values)
  end function hwprops_transport

  ! Surface tension of the saturated liquid in N/m at t (deg C), NaN above the critical
  ! temperature; in_range: within the release's range, 3.8 deg C to 370.697 deg C.
  real(c_double) function hwprops_surface_tension(t, in_range)
    real(c_double), intent(in) :: t
    logical, intent(out), optional :: in_range
    integer(c_int) :: flag
    hwprops_surface_tension = c_surface_tension(t, flag)
    if (present(in_range)) in_range = flag /= 0
  end function hwprops_surface_tension

  ! The equation's critical point: t (deg C), v (m3/kg), p (Pa).
  integer function hwprops_critical_point(t, v, p, equation)
    real(c_double), intent(out) :: t, v, p
    integer, intent(in), optional :: equation
    hwprops_critical_point = c_eq_critical_point(equation_of(equation), t, v, p)
  end function hwprops_critical_point

  ! Melting and sublimation of heavy-water ice, t in deg C, pressures in Pa, NaN where the
  ! curve does not exist at t.
  real(c_double) function hwprops_melting_pressure(t)
    real(c_double), intent(in) :: t
    hwprops_melting_pressure = c_melting_pressure(t)
  end function hwprops_melting_pressure

  real(c_double) function hwprops_ice_ih_melting_pressure(t)
    real(c_double), intent(in) :: t
    hwprops_ice_ih_melting_pressure = c_ice_ih_melting_pressure(t)
  end function hwprops_ice_ih_melting_pressure

  real(c_double) function hwprops_sublimation_pressure(t)
    real(c_double), intent(in) :: t
    hwprops_sublimation_pressure = c_sublimation_pressure(t)
  end function hwprops_sublimation_pressure

  ! Whether (t deg C, p Pa) lies in the solid region.
  logical function hwprops_solid_at(t, p)
    real(c_double), intent(in) :: t, p
    hwprops_solid_at = c_solid_at(t, p) /= 0
  end function hwprops_solid_at

  ! The reference states of each kind; t, p, h, s are NaN where the kind has none.
  type(hwprops_reference) function hwprops_reference_own() result(r)
    r = fixed_reference(HWPROPS_REFERENCE_KIND_OWN)
  end function hwprops_reference_own

  type(hwprops_reference) function hwprops_reference_triple_point_liquid() result(r)
    r = fixed_reference(HWPROPS_REFERENCE_KIND_TRIPLE_POINT_LIQUID)
  end function hwprops_reference_triple_point_liquid

  type(hwprops_reference) function hwprops_reference_normal_boiling_point() result(r)
    r = fixed_reference(HWPROPS_REFERENCE_KIND_NORMAL_BOILING_POINT)
  end function hwprops_reference_normal_boiling_point

  ! h (J/kg) and s (J/(kg K)) for the stable single-phase state at t (deg C) and p (Pa).
  type(hwprops_reference) function hwprops_reference_custom(t, p, h, s) result(r)
    real(c_double), intent(in) :: t, p, h, s
    r = hwprops_reference(HWPROPS_REFERENCE_KIND_CUSTOM, t, p, h, s)
  end function hwprops_reference_custom

  type(hwprops_reference) function fixed_reference(kind) result(r)
    integer, intent(in) :: kind
    real(c_double) :: nan
    nan = ieee_value(0.0_c_double, ieee_quiet_nan)
    r = hwprops_reference(int(kind, c_int), nan, nan, nan, nan)
  end function fixed_reference

  integer function hwprops_c_result_size()
    type(c_result) :: c
    hwprops_c_result_size = int(storage_size(c) / 8)
  end function hwprops_c_result_size

end module hwprops
