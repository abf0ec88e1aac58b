#include "pages.h"

#include <array>

namespace hwtables {
namespace {

using recordio::Format;

// Page headers: the page text in print columns 124 to 132, an empty line, the title, two empty
// lines. A layout too long for one line is split into adjacent string literals, which the compiler
// joins into one notation text.
inline constexpr std::array<Format, 6> kPageHeaders{
    Format{R"f(("1", 123X, "PAGE :  1", /, /, 1X, )f"
           R"f("TABLE  1 :  PROPERTIES FOR THE HEAVY WATER/VAPOUR SYSTEMS.", /, /))f"},
    Format{R"f(("1", 123X, "PAGE :  2", /, /, 1X, )f"
           R"f("TABLE  2 :  DERIVATIVES OF THE HELMHOLTZ FREE ENERGY.", /, /))f"},
    Format{R"f(("1", 123X, "PAGE :  3", /, /, 1X, "TABLE  3 :  DERIVATIVES OF THE HELMHOLTZ )f"
           R"f(FREE ENERGY, SPECIFIC VOLUME AND PRESSURE.", /, /))f"},
    Format{R"f(("1", 123X, "PAGE :  4", /, /, 1X, )f"
           R"f("TABLE  4 :  DERIVATIVES OF PRESSURE AND ENTROPY.", /, /))f"},
    Format{R"f(("1", 123X, "PAGE :  5", /, /, 1X, "TABLE  5 :  DERIVATIVES OF ENTHALPY AND )f"
           R"f(HEAT CAPACITIES AT CONSTANT PRESSURE AND CONSTANT VOLUME.", /, /))f"},
    // Page 6 sets its title one column further right than the others.
    Format{R"f(("1", 123X, "PAGE :  6", /, /, 2X, "TABLE  6 :  INPUT DATA PROVIDED.", /, /))f"},
};

// Column headers: the heading line, a ruler of dashes, one empty line.
inline constexpr std::array<Format, 6> kColumnHeaders{
    Format{R"f((" ", 3X, "T (DEG. C)", 9X, "P (PA)", 10X, "V (M3/KG)", 8X, "H (J/KG)", 9X, )f"
           R"f("U (J/KG)", 8X, "S (J/KG K)", 8X, "A (J/KG)", 8X, "L", 4X, "SET", /, )f"
           R"f(1X, 132("-"), /))f"},
    Format{R"f((" ", 3X, "T (DEG. C)", 10X, "P (PA)", 14X, "Z", 16X, "Z1", 16X, "Z11", 15X, )f"
           R"f("Z12", 16X, "Z2", 10X, "SET", /, 1X, 132("-"), /))f"},
    Format{R"f((" ", 3X, "T (DEG. C)", 10X, "P (PA)", 13X, "Z22", 13X, "DVDHCP", 12X, )f"
           R"f("DVDPCH", 12X, "DPDTCV", 12X, "DPDVCT", 9X, "SET", /, 1X, 132("-"), /))f"},
    Format{R"f((" ", 3X, "T (DEG. C)", 10X, "P (PA)", 11X, "DPDVCS", 12X, "DSDTCV", 12X, )f"
           R"f("DSDPCT", 12X, "DSDPCV", 12X, "DSDVCP", 9X, "SET", /, 1X, 132("-"), /))f"},
    Format{R"f((" ", 3X, "T (DEG. C)", 10X, "P (PA)", 11X, "DHDTCP", 12X, "DHDVCT", 12X, )f"
           R"f("DHDPCV", 14X, "CP", 17X, "CV", 10X, "SET", /, 1X, 132("-"), /))f"},
    // Table 6 has a shorter ruler, from print column 2.
    Format{R"f((" ", 8X, "SET #", 6X, "K", 6X, "L", 12X, "VI1", 17X, "VI2", 17X, "VO1", 17X, )f"
           R"f("VO2", /, 2X, 115("-"), /))f"},
};

inline constexpr Format kTable1Row{R"f(("0", 7(D15.8, 2X), I4, I6))f"};
inline constexpr Format kDerivativeRow{R"f(("0", 7(D15.8, 3X), I3))f"};
inline constexpr Format kInputRow{R"f(("0", 9X, I3, 6X, I2, 5X, I3, 5X, 4(D15.8, 5X)))f"};

inline constexpr Format kClosingHeading{
    R"f((5X, "ISENTROPIC EXPANSION COEFFICIENT", 5X, )f"
    R"f("JOULE THOMSON COEFFICIENT", 5X, "ACOUSTIC VELOCITY", /))f"};
// Single-spaced: the first blank of 5X is the carriage control.
inline constexpr Format kClosingRow{R"f((5X, D15.8, 17X, D15.8, 15X, D15.8))f"};

void print_headers(recordio::Unit& unit, std::size_t page) {
  recordio::write(unit, kPageHeaders[page - 1], {});
  recordio::write(unit, kColumnHeaders[page - 1], {});
}

// The five columns between P and the set number on pages 2 to 5. Page 2 prints Z2 after the second
// derivatives Z11 and Z12, unlike the argument order of the free energy; Z22 opens page 3.
std::array<double, 5> derivative_columns(std::size_t page, const SetRecord& s) {
  const hwprops::FreeEnergy& z = s.z;
  const hwprops::Derivatives& d = s.derivatives;
  switch (page) {
    case 2:
      return {z.Z, z.Z1, z.Z11, z.Z12, z.Z2};
    case 3:
      return {z.Z22, d.DVDHCP, d.DVDPCH, d.DPDTCV, d.DPDVCT};
    case 4:
      return {d.DPDVCS, d.DSDTCV, d.DSDPCT, d.DSDPCV, d.DSDVCP};
    default:
      return {d.DHDTCP, d.DHDVCT, d.DHDPCV, d.CP, d.CV};
  }
}

}  // namespace

void print_table1_header(recordio::Unit& unit) {
  print_headers(unit, 1);
}

void print_table1_row(recordio::Unit& unit, const Table1Row& row) {
  recordio::write(unit, kTable1Row,
                  {row.T, row.P, row.V, row.H, row.U, row.S, row.A, row.L, row.set});
}

void print_remaining_pages(recordio::Unit& unit, const SetTable& table) {
  const auto sets = table.sets();
  for (std::size_t page = 2; page <= 5; ++page) {
    print_headers(unit, page);
    std::int32_t number = 0;
    for (const SetRecord& s : sets) {
      const std::array<double, 5> c = derivative_columns(page, s);
      ++number;
      recordio::write(unit, kDerivativeRow, {s.T, s.P, c[0], c[1], c[2], c[3], c[4], number});
    }
  }

  print_headers(unit, 6);
  std::int32_t number = 0;
  for (const SetRecord& s : sets) {
    const InputSet& in = s.input;
    ++number;
    recordio::write(unit, kInputRow, {number, in.K, in.L, in.VI1, in.VI2, in.VO1, in.VO2});
  }

  recordio::write(unit, kClosingHeading, {});
  for (const SetRecord& s : sets) {
    const hwprops::Derivatives& d = s.derivatives;
    recordio::write(unit, kClosingRow, {d.ISENEX, d.DTDPCH, d.ACVEL});
  }
}

}  // namespace hwtables
