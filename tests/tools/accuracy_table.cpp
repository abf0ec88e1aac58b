// The deviation of the library's equation from the IAPWS-2017 one on the shared
// pressure-temperature grid, computed by the library itself: at each grid point the stable state
// of each equation by its own pressure-temperature solve (the library's: hwprops::solve; the 2017
// equation's: its solve on its own branches, also above its 825 K, where it extrapolates), then,
// by region, the typical (median of the absolute values) and the largest deviation of density,
// cp and speed of sound in percent of the 2017 value, and of the enthalpy and entropy differences
// from the state at 0.1 MPa and 25 deg C (the two equations have different zeros of both).
//
//   accuracy_table [pt_grid.csv]                   prints the table (Markdown) for the README
//   accuracy_table pt_grid.csv --check README.md   fails unless every row printed is in the file
#include <hwprops/api.h>
#include <hwprops/by_equation.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "iapws2017/api_entry.h"

namespace {

struct Point {
  double P_MPa, t;
  std::string P_text, t_text, region;
  hwprops::State own, ref;
};

std::vector<std::string> split(const std::string& line) {
  std::vector<std::string> cells;
  std::stringstream in(line);
  std::string cell;
  while (std::getline(in, cell, ',')) cells.push_back(cell);
  return cells;
}

// The grid's phase label, with the near-critical states apart.
std::string region_of(double P_MPa, double t, const std::string& phase) {
  if (P_MPa >= 15.0 && P_MPa <= 30.0 && t >= 340.0 && t <= 410.0) {
    return "near critical (15–30 MPa, 340–410 °C)";
  }
  if (phase == "liquid") return "liquid";
  if (phase == "vapour") return "vapour";
  if (phase == "gas") return "gas (above t_c, below p_c)";
  return "supercritical (above t_c and p_c)";
}

// A signed number with the typographic minus of the README.
std::string signed_text(const char* format, double x) {
  char text[64];
  std::snprintf(text, sizeof text, format, x);
  std::string s = text;
  if (!s.empty() && s[0] == '-') s = "−" + s.substr(1);
  return s;
}

struct Property {
  const char* name;
  const char* unit;   // "%": relative to the 2017 value; else an absolute difference
  const char* format; // of the typical value; the largest has a sign
  double (*deviation)(const Point& p, const Point& base);
};

double relative(double own, double ref) { return 100.0 * (own - ref) / ref; }

const Property kProperties[] = {
    {"density", "%", "%.3f",
     [](const Point& p, const Point&) { return relative(p.own.density, p.ref.density); }},
    {"cp", "%", "%.3f", [](const Point& p, const Point&) { return relative(p.own.cp, p.ref.cp); }},
    {"speed of sound", "%", "%.3f",
     [](const Point& p, const Point&) {
       return relative(p.own.speed_of_sound, p.ref.speed_of_sound);
     }},
    {"enthalpy − h(0.1 MPa, 25 °C)", "kJ/kg", "%.2f",
     [](const Point& p, const Point& b) {
       return 1e-3 * ((p.own.enthalpy - b.own.enthalpy) - (p.ref.enthalpy - b.ref.enthalpy));
     }},
    {"entropy − s(0.1 MPa, 25 °C)", "J/(kg K)", "%.2f",
     [](const Point& p, const Point& b) {
       return (p.own.entropy - b.own.entropy) - (p.ref.entropy - b.ref.entropy);
     }},
};

double median(std::vector<double> x) {
  std::sort(x.begin(), x.end());
  const std::size_t n = x.size();
  return n % 2 == 1 ? x[n / 2] : 0.5 * (x[n / 2 - 1] + x[n / 2]);
}

}  // namespace

int main(int argc, char** argv) {
  const std::string grid = argc > 1 ? argv[1] : "tests/data/reference/pt_grid.csv";
  std::ifstream in(grid);
  if (!in) {
    std::fprintf(stderr, "accuracy_table: cannot read %s\n", grid.c_str());
    return 2;
  }
  std::vector<Point> points;
  std::string line;
  std::vector<std::string> header;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    const std::vector<std::string> cells = split(line);
    if (header.empty()) {
      header = cells;
      continue;
    }
    Point p;
    p.P_text = cells[0];
    p.t_text = cells[1];
    p.P_MPa = std::stod(cells[0]);
    p.t = std::stod(cells[1]);
    p.region = region_of(p.P_MPa, p.t, cells[2]);
    const hwprops::Result own =
        hwprops::solve(hwprops::Pair::pressure_temperature, p.P_MPa * 1e6, p.t);
    const hwprops::Result ref = hwprops::api_detail::pressure_temperature_2017(p.P_MPa * 1e6, p.t);
    if (own.status != hwprops::Status::ok || ref.status != hwprops::Status::ok) {
      std::fprintf(stderr, "accuracy_table: no state at %s MPa, %s C: %s%s\n", cells[0].c_str(),
                   cells[1].c_str(), own.message.c_str(), ref.message.c_str());
      return 1;
    }
    p.own = own.state;
    p.ref = ref.state;
    points.push_back(p);
  }
  const auto base = std::find_if(points.begin(), points.end(),
                                 [](const Point& p) { return p.P_MPa == 0.1 && p.t == 25.0; });
  if (base == points.end()) {
    std::fprintf(stderr, "accuracy_table: the grid has no point at 0.1 MPa, 25 C\n");
    return 1;
  }

  const char* order[] = {"liquid", "vapour", "gas (above t_c, below p_c)",
                         "supercritical (above t_c and p_c)",
                         "near critical (15–30 MPa, 340–410 °C)"};
  std::vector<std::string> rows;
  rows.push_back("| region | points | property | typical | largest | at (MPa, °C) |");
  rows.push_back("|---|---:|---|---:|---:|---|");
  for (const char* region : order) {
    std::vector<const Point*> members;
    for (const Point& p : points) {
      if (p.region == region) members.push_back(&p);
    }
    if (members.empty()) continue;
    for (const Property& prop : kProperties) {
      std::vector<double> magnitudes;
      const Point* worst = members.front();
      double worst_value = 0.0;
      for (const Point* p : members) {
        const double d = prop.deviation(*p, *base);
        magnitudes.push_back(std::fabs(d));
        if (std::fabs(d) > std::fabs(worst_value)) {
          worst_value = d;
          worst = p;
        }
      }
      char typical[64];
      std::snprintf(typical, sizeof typical, prop.format, median(magnitudes));
      const std::string signed_format = std::string("%+") + (prop.format + 1);
      char text[400];
      std::snprintf(text, sizeof text, "| %s | %zu | %s | %s %s | %s %s | %s, %s |", region,
                    members.size(), prop.name, typical, prop.unit,
                    signed_text(signed_format.c_str(), worst_value).c_str(), prop.unit,
                    worst->P_text.c_str(), worst->t_text.c_str());
      rows.push_back(text);
    }
  }

  if (argc > 3 && std::string(argv[2]) == "--check") {
    std::ifstream readme(argv[3]);
    std::stringstream all;
    all << readme.rdbuf();
    const std::string text = all.str();
    int missing = 0;
    for (const std::string& row : rows) {
      if (text.find(row + "\n") == std::string::npos) {
        std::fprintf(stderr, "not in %s: %s\n", argv[3], row.c_str());
        ++missing;
      }
    }
    if (missing == 0) std::printf("accuracy_table: the table in %s is the library's\n", argv[3]);
    return missing == 0 ? 0 : 1;
  }
  for (const std::string& row : rows) std::printf("%s\n", row.c_str());
  return 0;
}
