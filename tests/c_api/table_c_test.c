/* The property tables from C11: a table of a small grid, a look-up against the library's own
 * solve, a mixture, the refusals (a NULL table, a missing and a damaged file), a save and load
 * that gives the same numbers, and the batch. Exit status 0 when every check holds. */
#include <hwprops/hwprops_c.h>
#include <hwprops/table_c.h>

#include <math.h>
#include <stdio.h>
#include <string.h>

static int failures = 0;

#define CHECK(cond)                                                  \
  do {                                                               \
    if (!(cond)) {                                                   \
      printf("%s:%d: check failed: %s\n", __FILE__, __LINE__, #cond); \
      ++failures;                                                    \
    }                                                                \
  } while (0)

int main(void) {
  char error[256] = "";
  hwprops_table_options o;
  hwprops_table_default_options(&o);
  CHECK(o.subcritical_nodes > 0 && isnan(o.min_temperature));
  o.subcritical_nodes = 121;
  o.supercritical_nodes = 61;
  o.volume_nodes = 41;
  hwprops_table* t = hwprops_table_build(&o, error, sizeof error);
  CHECK(t != NULL && error[0] == '\0');

  hwprops_result r;
  CHECK(hwprops_solve(HWPROPS_PRESSURE_TEMPERATURE, 1.0e7, 250.0, HWPROPS_PHASE_AUTOMATIC, NULL,
                      NULL, &r) == HWPROPS_OK);
  hwprops_table_state s = hwprops_table_lookup(t, HWPROPS_TABLE_PH, 1.0e7, r.state.enthalpy);
  CHECK(s.status == HWPROPS_TABLE_OK && s.phase == 1);
  CHECK(fabs(s.temperature - 250.0) < 1e-3);
  CHECK(fabs(s.volume / r.state.volume - 1.0) < 1e-5);

  hwprops_saturation sat;
  CHECK(hwprops_saturation_at_temperature(150.0, &sat) == HWPROPS_OK);
  s = hwprops_table_lookup(t, HWPROPS_TABLE_PH, sat.p, 0.5 * (sat.h_liquid + sat.h_vapour));
  CHECK(s.status == HWPROPS_TABLE_TWO_PHASE && s.phase == 4);
  CHECK(fabs(s.quality - 0.5) < 1e-5 && isnan(s.cp));

  s = hwprops_table_lookup(NULL, HWPROPS_TABLE_PT, 1.0e5, 25.0);
  CHECK(s.status == HWPROPS_TABLE_INVALID_INPUT && isnan(s.temperature));
  s = hwprops_table_lookup(t, HWPROPS_TABLE_PT, 1.0e9, 25.0);
  CHECK(s.status == HWPROPS_TABLE_OUT_OF_RANGE);

  CHECK(hwprops_table_load("/nonexistent/hwprops.tbl", error, sizeof error) == NULL);
  CHECK(strstr(error, "cannot open") != NULL);

  const char* path = "hwprops_table_c_test.tbl";
  CHECK(hwprops_table_save(t, path, error, sizeof error) == 0);
  hwprops_table* back = hwprops_table_load(path, error, sizeof error);
  CHECK(back != NULL);
  const hwprops_table_state a = hwprops_table_lookup(t, HWPROPS_TABLE_VU, 0.01, 2.5e6);
  const hwprops_table_state b = hwprops_table_lookup(back, HWPROPS_TABLE_VU, 0.01, 2.5e6);
  CHECK(a.status == b.status && memcmp(&a.pressure, &b.pressure, sizeof(double)) == 0);

  /* A file cut short is refused with the reason. */
  FILE* f = fopen(path, "r+b");
  CHECK(f != NULL);
  if (f) {
    char head[200];
    CHECK(fread(head, 1, sizeof head, f) == sizeof head);
    fclose(f);
    f = fopen(path, "wb");
    fwrite(head, 1, sizeof head, f);
    fclose(f);
  }
  CHECK(hwprops_table_load(path, error, sizeof error) == NULL);
  CHECK(strstr(error, "truncated") != NULL);
  remove(path);

  double p[3] = {1.0e5, 1.0e6, 1.0e7}, temps[3] = {25.0, 150.0, 500.0};
  hwprops_table_state out[3];
  hwprops_table_lookup_many(t, HWPROPS_TABLE_PT, p, temps, 3, out, 2);
  for (int k = 0; k < 3; ++k) {
    const hwprops_table_state one = hwprops_table_lookup(t, HWPROPS_TABLE_PT, p[k], temps[k]);
    CHECK(out[k].status == HWPROPS_TABLE_OK && out[k].volume == one.volume);
  }
  hwprops_table_free(back);
  hwprops_table_free(t);
  return failures == 0 ? 0 : 1;
}
