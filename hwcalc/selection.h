// The calculator's selection table: for each menu number 1 to 7 the pair prompt and the two labels
// that the result listing prints in front of the given values. The solver of a selection and its
// printed name come from the library's pair table (hwprops::legacy::pair_routine(selection)).
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace hwcalc {

struct Selection {
  std::string_view pair_prompt;  // 56 characters, trailing blanks included; the first is control
  std::string_view first_label;  // three characters, the third a blank: "P= "
  std::string_view second_label;
};

// Index = selection - 1. The first given value is the pair's first letter (P for selection 1, H for
// selection 3), the second value its second letter, as the prompts say.
inline constexpr std::array<Selection, 7> kSelections{{
    {" Enter Pressure (Pa) & Internal Energy (j/kg)  P,U =    ", "P= ", "U= "},
    {" Enter Pressure (Pa) & Entropy (j/kg K)   P,S =         ", "P= ", "S= "},
    {" Enter Enthalpy (j/kg) & Pressure (Pa)   H,P =          ", "H= ", "P= "},
    {" Enter Pressure (Pa) & Temperature (Deg.C)   P,T =      ", "P= ", "T= "},
    {" Enter Pressure (Pa) & Volume (m3/kg)   P,V  =          ", "P= ", "V= "},
    {" Enter Enthalpy (j/kg) & Volume (m3/kg)   H,V =         ", "H= ", "V= "},
    {" Enter Internal Energy (j/kg) & Volume (m3/kg)   U,V =  ", "U= ", "V= "},
}};

// The prompts are written with (A, \): their length is what the user sees before the cursor.
constexpr bool prompts_have_their_lengths() {
  for (const Selection& s : kSelections) {
    if (s.pair_prompt.size() != 56 || s.first_label.size() != 3 || s.second_label.size() != 3) {
      return false;
    }
  }
  return true;
}
static_assert(prompts_have_their_lengths());

// 20 blanks, then the request; the first blank is the record's control character.
inline constexpr std::string_view kSelectionPrompt =
    "                    ENTER THE NUMBER PLEASE = ";
static_assert(kSelectionPrompt.size() == 46);

inline constexpr std::string_view kEstimatePrompt = " Enter L,  and Estimates of (T,V)    L,T,V = ";
static_assert(kEstimatePrompt.size() == 45);

// True for the menu numbers 1 to 7, the only selections that are solved.
constexpr bool is_menu_selection(std::int32_t selection) noexcept {
  return selection >= 1 && selection <= 7;
}

}  // namespace hwcalc
