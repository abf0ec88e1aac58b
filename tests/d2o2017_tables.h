// The check-value tables of the 2017 heavy-water release (tests/data/d2o2017) and the shared
// pressure-temperature grid, read as printed text, and the comparison of a computed value with a
// printed one to half a unit of its last printed digit.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iomanip>
#include <sstream>
#include <string>
#include <vector>

namespace hwtest::d2o2017 {

struct Table {
  std::vector<std::string> header;
  std::vector<std::vector<std::string>> rows;
  std::size_t column(const std::string& name) const {
    for (std::size_t i = 0; i < header.size(); ++i) {
      if (header[i] == name) return i;
    }
    ADD_FAILURE() << "no column " << name;
    return 0;
  }
};

inline std::vector<std::string> split(const std::string& line) {
  std::vector<std::string> cells;
  std::stringstream in(line);
  std::string cell;
  while (std::getline(in, cell, ',')) {
    if (!cell.empty() && cell.back() == '\r') cell.pop_back();
    cells.push_back(cell);
  }
  return cells;
}

// A CSV file whose header follows any '#' comment lines.
inline Table read_table_at(const std::string& path) {
  std::ifstream in(path);
  EXPECT_TRUE(in.good()) << path;
  Table t;
  std::string line;
  while (std::getline(in, line) && line.rfind('#', 0) == 0) {
  }
  t.header = split(line);
  while (std::getline(in, line)) {
    if (!line.empty()) t.rows.push_back(split(line));
  }
  return t;
}

inline Table release_table(const std::string& name) {
  return read_table_at(std::string(HW_TEST_DATA) + "/d2o2017/" + name);
}

inline Table pt_grid() { return read_table_at(std::string(HW_SHARED_DATA) + "/pt_grid.csv"); }

// Half a unit in the last printed digit ("0.0529123711", "3.27390934e-5"), plus a relative 1e-15
// for the binary value of the decimal itself; a printed 0 is taken as exact to 1e-12.
inline double half_unit(const std::string& printed) {
  const std::size_t e = printed.find_first_of("eE");
  const std::string mantissa = printed.substr(0, e);
  const int exponent = e == std::string::npos ? 0 : std::stoi(printed.substr(e + 1));
  const std::size_t dot = mantissa.find('.');
  const int decimals = dot == std::string::npos ? 0 : static_cast<int>(mantissa.size() - dot - 1);
  const double value = std::stod(printed);
  if (value == 0.0) return 1e-12;
  return 0.5 * std::pow(10.0, exponent - decimals) + std::fabs(value) * 1e-15;
}

inline ::testing::AssertionResult MatchesPrinted(const char*, const char* printed_expr,
                                                 double actual, const std::string& printed) {
  const double expected = std::stod(printed);
  const double tolerance = half_unit(printed);
  if (std::fabs(actual - expected) <= tolerance) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << printed_expr << " = " << printed << ", computed " << std::setprecision(12) << actual
         << " (off by " << actual - expected << ", allowed " << tolerance << ")";
}

}  // namespace hwtest::d2o2017
