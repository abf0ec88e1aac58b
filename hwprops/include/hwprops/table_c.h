/* The property tables from C and Fortran (iso_c_binding): an opaque table, plain structs of
 * doubles and ints, nothing printed. A table is read-only once made: many threads may look it
 * up at once. Units as everywhere in the library (deg C, Pa, m3/kg, J/kg, J/(kg K)).
 *
 *   char error[256];
 *   hwprops_table* t = hwprops_table_build(NULL, error, sizeof error);
 *   hwprops_table_state s = hwprops_table_lookup(t, HWPROPS_TABLE_PH, 7.0e6, 1.2e6);
 *   if (s.status == HWPROPS_TABLE_OK) printf("%g deg C\n", s.temperature);
 *   hwprops_table_free(t);
 */
#ifndef HWPROPS_TABLE_C_H
#define HWPROPS_TABLE_C_H

#include <hwprops/export.h>

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The given pairs, (x1, x2) in the order of the name: (v, u), (p, h), (p, T), (p, s), (h, s). */
#define HWPROPS_TABLE_VU 0
#define HWPROPS_TABLE_PH 1
#define HWPROPS_TABLE_PT 2
#define HWPROPS_TABLE_PS 3
#define HWPROPS_TABLE_HS 4

/* Statuses of a look-up. */
#define HWPROPS_TABLE_OK 0
#define HWPROPS_TABLE_TWO_PHASE 1
#define HWPROPS_TABLE_OUT_OF_RANGE 2
#define HWPROPS_TABLE_INVALID_INPUT 3

/* Phases: 0 none, 1 liquid, 2 vapour, 3 supercritical, 4 two-phase. */

/* The range and grid of a table to build; hwprops_table_default_options fills the defaults
 * (NaN temperatures: the equation's own limits). */
typedef struct hwprops_table_options {
  int32_t equation; /* HWPROPS_EQUATION_LIBRARY 0, HWPROPS_EQUATION_IAPWS2017 1 */
  double min_temperature, max_temperature, min_pressure, max_pressure;
  int32_t subcritical_nodes, supercritical_nodes, volume_nodes;
  uint32_t threads; /* 0: one per processor */
} hwprops_table_options;

/* One look-up, as hwprops::TableState (<hwprops/table.h>) has it; every number NaN unless
 * status is HWPROPS_TABLE_OK or HWPROPS_TABLE_TWO_PHASE. */
typedef struct hwprops_table_state {
  int32_t status, phase, near_critical;
  double temperature, pressure, volume, density, enthalpy, internal_energy, entropy;
  double cp, cv, speed_of_sound, quality, viscosity, thermal_conductivity;
  double dv_dh_at_p, dv_dp_at_h, dt_dh_at_p, dt_dp_at_h, dp_du_at_v, dp_dv_at_u;
} hwprops_table_state;

typedef struct hwprops_table hwprops_table;

HWPROPS_API void hwprops_table_default_options(hwprops_table_options* options);

/* A new table, or NULL with the reason in error (error_size bytes, always terminated; error may
 * be NULL). options NULL: the defaults. Free it with hwprops_table_free. */
HWPROPS_API hwprops_table* hwprops_table_build(const hwprops_table_options* options, char* error,
                                               size_t error_size);
/* A table read from a file written by hwprops_table_save, or NULL with the reason (not a table
 * file, wrong version, truncated, corrupt, cannot open). */
HWPROPS_API hwprops_table* hwprops_table_load(const char* path, char* error, size_t error_size);
/* 0 on success, else -1 with the reason. */
HWPROPS_API int32_t hwprops_table_save(const hwprops_table* table, const char* path, char* error,
                                       size_t error_size);
HWPROPS_API void hwprops_table_free(hwprops_table* table);

/* A NULL table gives HWPROPS_TABLE_INVALID_INPUT. */
HWPROPS_API hwprops_table_state hwprops_table_lookup(const hwprops_table* table, int32_t input,
                                                     double x1, double x2);
/* n look-ups over arrays, split over threads (0: one per processor). */
HWPROPS_API void hwprops_table_lookup_many(const hwprops_table* table, int32_t input,
                                           const double* x1, const double* x2, size_t n,
                                           hwprops_table_state* out, uint32_t threads);

#ifdef __cplusplus
}
#endif

#endif /* HWPROPS_TABLE_C_H */
