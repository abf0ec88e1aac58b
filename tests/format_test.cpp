// The format notation and the walk of one output statement: which items a notation gives, which
// notations do not build, and the records a statement hands over (compared whole, so blanks at
// either end are visible). Expected records are laid out by hand from the walk rules: pending
// blanks, record ends, groups, reversion and the continue item; the field texts inside them are
// those pinned down in fields_test.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "recordio/format.h"

namespace {

using recordio::Format;
using recordio::ItemKind;
using recordio::RecordSink;
using recordio::Value;
using recordio::walk;
using recordio::WalkError;
using recordio::WalkResult;

// ---- Notations that must not build ----------------------------------------------------------

template <std::size_t N>
struct Notation {
  char text[N]{};
  consteval Notation(const char (&t)[N]) { std::copy_n(t, N, text); }
  constexpr std::string_view view() const { return {text, N - 1}; }
};

template <int>
struct Probe {};

// True when the notation makes a Format: a rejected one fails inside the constant evaluation,
// which here is a substitution failure instead of a hard error.
template <Notation S>
constexpr bool builds = requires { typename Probe<(Format(S.view()), 0)>; };

template <std::size_t Count>
consteval Notation<Count + 3> repeated_slashes() {
  char t[Count + 3]{};
  t[0] = '(';
  for (std::size_t k = 1; k <= Count; ++k) t[k] = '/';
  t[Count + 1] = ')';
  return Notation<Count + 3>(t);
}

template <std::size_t Length>
consteval Notation<Length + 5> long_literal() {
  char t[Length + 5]{};
  t[0] = '(';
  t[1] = '"';
  for (std::size_t k = 2; k < Length + 2; ++k) t[k] = 'x';
  t[Length + 2] = '"';
  t[Length + 3] = ')';
  return Notation<Length + 5>(t);
}

static_assert(builds<"()">);
static_assert(builds<"(//)">);
static_assert(builds<"(/A/)">);
static_assert(builds<R"f(( A , I5 ,\ ))f">);
static_assert(builds<R"f((1X, 132("-")))f">);
static_assert(builds<"((A))">);
static_assert(builds<"(F5.0)">);

static_assert(!builds<"A">, "the parentheses are part of the notation");
static_assert(!builds<"(A">);
static_assert(!builds<"(A))">);
static_assert(!builds<"(A) X">);
static_assert(!builds<R"f((10X "SELECT ONE"))f">, "missing comma");
static_assert(!builds<"(A,,A)">);
static_assert(!builds<"(A,)">);
static_assert(!builds<"(,A)">);
static_assert(!builds<"(X)">);
static_assert(!builds<"(0X)">);
static_assert(!builds<"(10 X)">);
static_assert(!builds<"(0(A))">);
static_assert(!builds<"(2())">);
static_assert(!builds<"(3A)">, "a count stands only before X or a group");
static_assert(!builds<"(2I5)">);
static_assert(!builds<"(I)">);
static_assert(!builds<"(I0)">);
static_assert(!builds<"(E20)">);
static_assert(!builds<"(E20.)">);
static_assert(!builds<"(E20.0)">, "the exponent form needs at least one digit");
static_assert(!builds<"(D15)">);
static_assert(!builds<"(F14)">);
static_assert(!builds<"(F0.1)">);
static_assert(!builds<"(Q)">);
static_assert(!builds<"(i5)">, "descriptor letters are upper case");
static_assert(!builds<R"f(("abc))f">, "unterminated literal");
static_assert(!builds<"(10000X)">);
static_assert(builds<"(9999X)">);
static_assert(builds<"(2(2(2(2(2(2(2(2(A)))))))))">);
static_assert(!builds<"(2(2(2(2(2(2(2(2(2(A))))))))))">, "groups nested too deep");
static_assert(builds<repeated_slashes<Format::kMaxItems - 1>()>);
static_assert(!builds<repeated_slashes<Format::kMaxItems>()>, "too many items");
static_assert(builds<long_literal<Format::kMaxText>()>);
static_assert(!builds<long_literal<Format::kMaxText + 1>()>, "literals too long");

// ---- Values --------------------------------------------------------------------------------

static_assert(std::is_convertible_v<int, Value>);
static_assert(std::is_convertible_v<double, Value>);
static_assert(std::is_convertible_v<const char*, Value>);
static_assert(std::is_convertible_v<std::string, Value>);
static_assert(!std::is_convertible_v<bool, Value>, "a flag must not print as an integer");
static_assert(!std::is_convertible_v<char, Value>);
static_assert(!std::is_convertible_v<std::size_t, Value>, "a size must be narrowed explicitly");
static_assert(!std::is_convertible_v<std::int64_t, Value>);

// ---- Item lists ----------------------------------------------------------------------------

// One word per item: "text" in quotes, 10X, /, 7( and ), \, I4, D15.8, A, end.
std::string describe(const Format& f) {
  std::string out;
  for (const auto& item : f.items()) {
    if (!out.empty()) out += ' ';
    switch (item.kind) {
      case ItemKind::literal:
        out += '"' + std::string(f.text(item)) + '"';
        break;
      case ItemKind::skip:
        out += std::to_string(item.count) + "X";
        break;
      case ItemKind::record_end:
        out += '/';
        break;
      case ItemKind::group_open:
        out += std::to_string(item.count) + "(";
        break;
      case ItemKind::group_close:
        out += ')';
        break;
      case ItemKind::continue_line:
        out += '\\';
        break;
      case ItemKind::integer:
        out += "I" + std::to_string(item.width);
        break;
      case ItemKind::exponent_e:
      case ItemKind::exponent_d:
      case ItemKind::fixed: {
        const char letter = item.kind == ItemKind::exponent_e   ? 'E'
                            : item.kind == ItemKind::exponent_d ? 'D'
                                                                : 'F';
        out += letter + std::to_string(item.width) + "." + std::to_string(item.decimals);
        break;
      }
      case ItemKind::character:
        out += 'A';
        break;
      case ItemKind::format_end:
        out += "end";
        break;
    }
  }
  return out;
}

struct ItemsCase {
  const char* name;
  Format format;
  const char* items;
  std::size_t reversion_point;
  bool reversion_reaches_data;
};

TEST(FormatNotation, ItemLists) {
  static constexpr ItemsCase cases[] = {
      {"menu heading", Format{R"f((/, 10X, "SELECT ONE", /))f"}, R"(/ 10X "SELECT ONE" / end)", 0,
       false},
      {"table row", Format{R"f(("0", 7(D15.8, 2X), I4, I6))f"},
       R"("0" 7( D15.8 2X ) I4 I6 end)", 1, true},
      {"prompt", Format{R"f((A, \))f"}, R"(A \ end)", 0, true},
      {"ruler", Format{R"f((1X, 132("-"), /))f"}, R"(1X 132( "-" ) / end)", 1, false},
      {"slashes without commas", Format{"(//A/)"}, "/ / A / end", 0, true},
      {"blanks and a doubled quote", Format{R"f((  "say ""hi""" ,  E20.8  ,F14.0))f"},
       R"("say "hi"" E20.8 F14.0 end)", 0, true},
      {"group without count", Format{"(I2, (A), 3(I1, 2(F5.1)), \"x\")"},
       R"(I2 1( A ) 3( I1 2( F5.1 ) ) "x" end)", 4, true},
      {"empty format", Format{"()"}, "end", 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(describe(c.format), c.items);
    EXPECT_EQ(c.format.reversion_point(), c.reversion_point);
    EXPECT_EQ(c.format.reversion_reaches_data(), c.reversion_reaches_data);
  }
}

// The longest layouts of the two programs fit the fixed capacity.
TEST(FormatNotation, LongestProgramLayoutsFit) {
  static constexpr Format kTitle3{
      R"f(("1", 123X, "PAGE :  3", /, /, 1X, "TABLE  3 :  DERIVATIVES OF THE HELMHOLTZ FREE ENERGY, SPECIFIC VOLUME AND PRESSURE.", /, /))f"};
  static constexpr Format kHeader1{
      R"f((" ", 3X, "T (DEG. C)", 9X, "P (PA)", 10X, "V (M3/KG)", 8X, "H (J/KG)", 9X, "U (J/KG)", 8X, "S (J/KG K)", 8X, "A (J/KG)", 8X, "L", 4X, "SET", /, 1X, 132("-"), /))f"};
  EXPECT_EQ(kTitle3.items().size(), 10u);
  EXPECT_EQ(kHeader1.items().size(), 26u);
}

// ---- Records of a statement ----------------------------------------------------------------

class Records final : public RecordSink {
 public:
  void record(std::string_view chars) override { records.emplace_back(chars); }
  std::vector<std::string> records;
};

struct WalkCase {
  const char* name;
  const Format* format;
  std::vector<Value> values;
  std::vector<std::string> records;
  bool continue_seen = false;
};

void run_cases(const std::vector<WalkCase>& cases) {
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Records sink;
    const WalkResult result = walk(*c.format, c.values, sink);
    EXPECT_EQ(result.error, WalkError::none);
    EXPECT_EQ(sink.records, c.records);
    EXPECT_EQ(result.continue_seen, c.continue_seen);
  }
}

std::string blanks(std::size_t n) { return std::string(n, ' '); }

constexpr Format kSelectOne{R"f((/, 10X, "SELECT ONE", /))f"};
constexpr Format kPhase{R"f((10X, A))f"};
constexpr Format kSkipBeforeEnd{R"f(("X", 10X, /))f"};
constexpr Format kOnlySkips{"(10X)"};
constexpr Format kPairs{R"f((2(A, E20.8, /, 10X)))f"};
constexpr Format kSlashes{"(//)"};
constexpr Format kEmpty{"()"};
constexpr Format kSixSlashes{"(/, /, /, /, /, /)"};
constexpr Format kPending{R"f(("a", 5X, "b", 3X))f"};
constexpr Format kSkipEmptyString{"(5X, A)"};
constexpr Format kSkipField{"(3X, I2, 2X)"};
constexpr Format kBracket{R"f(("[", A, "]"))f"};
constexpr Format kQuote{R"f(("say ""hi"""))f"};
constexpr Format kNarrow{R"f((I2, "|", F4.1))f"};

TEST(Walk, RecordAssembly) {
  run_cases({
      {"an empty record, the heading, an empty record after the last /", &kSelectOne, {},
       {"", blanks(10) + "SELECT ONE", ""}},
      {"a 13-character string after 10X: 23 characters", &kPhase, {"LIQUID PHASE "},
       {blanks(10) + "LIQUID PHASE "}},
      {"10X before / adds nothing", &kSkipBeforeEnd, {}, {"X", ""}},
      {"a record of skips only is empty", &kOnlySkips, {}, {""}},
      {"the ten blanks owed after the last pass are dropped", &kPairs,
       {"P= ", 1.0e6, "U= ", 2.0e3},
       {"P=        .10000000E+07", blanks(10) + "U=        .20000000E+04", ""}},
      {"(//) hands over three empty records", &kSlashes, {}, {"", "", ""}},
      {"seven empty records", &kSixSlashes, {}, {"", "", "", "", "", "", ""}},
      {"an empty format still hands over a record", &kEmpty, {}, {""}},
      {"blanks are written only before further characters", &kPending, {}, {"a     b"}},
      {"an empty string appends nothing, so the skip stays owed", &kSkipEmptyString, {""},
       {""}},
      {"field blanks follow the owed blanks", &kSkipField, {7}, {"    7"}},
      {"a string keeps its trailing blanks", &kBracket, {"ab  "}, {"[ab  ]"}},
      {"a doubled quote in a literal", &kQuote, {}, {R"(say "hi")"}},
      {"too narrow fields are asterisks, the record goes on", &kNarrow, {123, 99.96},
       {"**|****"}},
  });
}

constexpr Format kPromptContinue{R"f((A, \))f"};
constexpr Format kContinueOnly{R"f((\))f"};
constexpr Format kContinueThenText{R"f((A, \, "x"))f"};
constexpr Format kContinueThenSlash{R"f((A, \, /))f"};
constexpr Format kContinueFirst{R"f((\, I3, "|"))f"};
constexpr Format kIntegerContinue{R"f((I3, \))f"};

TEST(Walk, ContinueItem) {
  run_cases({
      {"a prompt keeps the line open", &kPromptContinue,
       {"                    ENTER THE NUMBER PLEASE = "},
       {"                    ENTER THE NUMBER PLEASE = "}, true},
      {"without values the walk stops at A before the continue item", &kPromptContinue, {},
       {""}, false},
      {"a format of the continue item alone", &kContinueOnly, {}, {""}, true},
      {"the final walk goes on past the continue item", &kContinueThenText, {"p"}, {"px"},
       true},
      {"a record end after the continue item", &kContinueThenSlash, {"p"}, {"p", ""}, true},
      // Passed while values remain (first walk and after reversion) it is not noted.
      {"only the final walk notes it", &kContinueFirst, {1, 2}, {"  1|", "  2|"}, false},
      {"noted after reversion on the final walk", &kIntegerContinue, {1, 2}, {"  1", "  2"},
       true},
  });
}

constexpr Format kNoGroup{R"f((I3, "x"))f"};
constexpr Format kLastGroup{R"f((I2, 2(I3, "|"), "E"))f"};
constexpr Format kOuterGroup{R"f((I1, 2("<", 2(I1), ">")))f"};
constexpr Format kTwoGroups{R"f((1("a", I1), 1("b", I1)))f"};
constexpr Format kNested{R"f((2(2(I1), "-")))f"};

TEST(Walk, GroupsAndReversion) {
  run_cases({
      {"without a group reversion starts again at the first item", &kNoGroup, {1, 2, 3},
       {"  1x", "  2x", "  3x"}},
      // Reversion goes to the last outermost group with its full count; the items before it
      // (I2) are not used again, and the final walk runs on to the format end.
      {"reversion to the last group, count afresh", &kLastGroup, {1, 2, 3, 4, 5, 6, 7},
       {" 1  2|  3|E", "  4|  5|E", "  6|  7|E"}},
      {"the final walk stops at the group's next data item", &kLastGroup, {1, 2, 3, 4, 5, 6},
       {" 1  2|  3|E", "  4|  5|E", "  6|"}},
      {"reversion to the outermost group, not the nested one", &kOuterGroup,
       {1, 2, 3, 4, 5, 6}, {"1<23><45>", "<6"}},
      {"reversion to the last of two outermost groups", &kTwoGroups, {1, 2, 3, 4},
       {"a1b2", "b3", "b4"}},
      {"nested groups run their passes in turn", &kNested, {1, 2, 3, 4}, {"12-34-"}},
      {"the final walk stops at the next data item inside a group", &kNested, {1, 2},
       {"12-"}},
  });
}

// The layouts of the two programs, laid out column by column.
constexpr Format kPage1{
    R"f(("1", 123X, "PAGE :  1", /, /, 1X, "TABLE  1 :  PROPERTIES FOR THE HEAVY WATER/VAPOUR SYSTEMS.", /, /))f"};
constexpr Format kRuler{R"f((" ", 3X, "SET", /, 1X, 132("-"), /))f"};
constexpr Format kRow1{R"f(("0", 7(D15.8, 2X), I4, I6))f"};
constexpr Format kRow2{R"f(("0", 7(D15.8, 3X), I3))f"};
constexpr Format kRow6{R"f(("0", 9X, I3, 6X, I2, 5X, I3, 5X, 4(D15.8, 5X)))f"};
constexpr Format kClosingRow{R"f((5X, D15.8, 17X, D15.8, 15X, D15.8))f"};
constexpr Format kNoConvergence{
    R"f((/, 10X, "NO CONVERGENCE AFTER ", I5, " ITERATIONS", /, 10X, "VI1 =", F14.4, /, 10X, "VI2 =", F14.4, /, 10X, "VO1 =", F14.6, /, 10X, "VO2 =", F14.6, /, 10X, "TNEW=", F14.6, /, 10X, "VNEW=", F14.6, /))f"};
constexpr Format kState{
    R"f((/, 10X, 2(A, E20.8, /, 10X), /, 10X, " T= ", E20.8, /, 10X, " V= ", E20.8, /, 10X, " Z= ", E20.8, /, 10X, " S= ", E20.8, /, 10X, " P= ", E20.8, /, 10X, " H= ", E20.8, /, 10X, " U= ", E20.8, /, /, /))f"};

TEST(Walk, ProgramLayouts) {
  const std::string d1 = "  .10000000D+01";  // D15.8 of 1.0
  const std::string d2 = "  .20000000D+01";
  run_cases({
      {"page header: page text in print columns 124 to 132", &kPage1, {},
       {"1" + blanks(123) + "PAGE :  1", "",
        " TABLE  1 :  PROPERTIES FOR THE HEAVY WATER/VAPOUR SYSTEMS.", "", ""}},
      {"ruler of 132 dashes", &kRuler, {}, {"    SET", " " + std::string(132, '-'), ""}},
      {"Table 1 row: the last 2X comes before I4", &kRow1,
       {1.0, 2.0, 1.0, 2.0, 1.0, 2.0, 1.0, 1001, 20},
       {"0" + d1 + "  " + d2 + "  " + d1 + "  " + d2 + "  " + d1 + "  " + d2 + "  " + d1 +
        "  " + "1001" + "    20"}},
      {"Table 2 row", &kRow2, {1.0, 1.0, 1.0, 1.0, 1.0, 1.0, -1.0, 3},
       {"0" + d1 + "   " + d1 + "   " + d1 + "   " + d1 + "   " + d1 + "   " + d1 + "   " +
        " -.10000000D+01" + "   " + "  3"}},
      {"Table 6 row: K of -10 overflows I2, the last 5X is dropped", &kRow6,
       {1, -10, 100, 1.0, 2.0, -1.0, 0.0},
       {"0" + blanks(9) + "  1" + blanks(6) + "**" + blanks(5) + "100" + blanks(5) + d1 +
        blanks(5) + d2 + blanks(5) + " -.10000000D+01" + blanks(5) + "  .00000000D+00"}},
      {"closing row: its carriage control is the first blank of 5X", &kClosingRow,
       {1.0, -1.0, 0.0},
       {blanks(5) + d1 + blanks(17) + " -.10000000D+01" + blanks(15) + "  .00000000D+00"}},
      {"no-convergence report", &kNoConvergence,
       {1001, 101325.0, -0.5, 100.0, 0.001, -2.5e-7, 5.0e-7},
       {"", blanks(10) + "NO CONVERGENCE AFTER  1001 ITERATIONS",
        blanks(10) + "VI1 =   101325.0000", blanks(10) + "VI2 =        -.5000",
        blanks(10) + "VO1 =    100.000000", blanks(10) + "VO2 =       .001000",
        blanks(10) + "TNEW=      -.000000", blanks(10) + "VNEW=       .000001", ""}},
      {"state block of the result listing", &kState,
       {"P= ", 1.0e6, "T= ", 100.0, 1.0, 2.0, 1.0, 2.0, 1.0, 2.0, -1.0},
       {"", blanks(10) + "P=        .10000000E+07", blanks(10) + "T=        .10000000E+03", "",
        blanks(10) + " T=        .10000000E+01", blanks(10) + " V=        .20000000E+01",
        blanks(10) + " Z=        .10000000E+01", blanks(10) + " S=        .20000000E+01",
        blanks(10) + " P=        .10000000E+01", blanks(10) + " H=        .20000000E+01",
        blanks(10) + " U=       -.10000000E+01", "", "", ""}},
  });
}

constexpr Format kDerivatives{
    R"f((/, 10X, "DVDHCP           = ", E20.8, /, 10X, "DVDPCH           = ", E20.8, /, 10X, "DPDTCV           = ", E20.8, /, 10X, "DPDVCT           = ", E20.8, /, 10X, "DPDVCS           = ", E20.8, /, 10X, "DSDTCV           = ", E20.8, /, 10X, "DSDPCT           = ", E20.8, /, 10X, "DSDPCV           = ", E20.8, /, 10X, "DSDVCP           = ", E20.8, /, 10X, "DHDTCP           = ", E20.8, /, 10X, "DHDVCT           = ", E20.8, /, 10X, "DHDPCV           = ", E20.8, /, 10X, "DTDPCH           = ", E20.8, /, 10X, "ACOUSTIC VELOCITY= ", E20.8, /, 10X, "CP               = ", E20.8, /, 10X, "CV               = ", E20.8, /, 10X, "Isentropic expansion coefficient = ", E20.8, /, /, /, /))f"};

// The longest statement of the programs: 17 labelled lines between one empty record and four.
TEST(Walk, DerivativeListing) {
  std::vector<Value> values;
  for (int k = 1; k <= 17; ++k) values.emplace_back(static_cast<double>(k));
  Records sink;
  const WalkResult result = walk(kDerivatives, values, sink);
  EXPECT_EQ(result.error, WalkError::none);
  ASSERT_EQ(sink.records.size(), 22u);
  EXPECT_EQ(sink.records[0], "");
  EXPECT_EQ(sink.records[1], blanks(10) + "DVDHCP           = " + "       .10000000E+01");
  EXPECT_EQ(sink.records[14], blanks(10) + "ACOUSTIC VELOCITY= " + "       .14000000E+02");
  EXPECT_EQ(sink.records[17], blanks(10) + "Isentropic expansion coefficient = " +
                                  "       .17000000E+02");
  for (std::size_t k = 18; k < 22; ++k) EXPECT_EQ(sink.records[k], "") << k;
}

TEST(Walk, NonFiniteValuesInARecord) {
  static constexpr Format kRow{R"f(("0", 3(D15.8, 2X)))f"};
  run_cases({
      {"NaN and infinities right-justified", &kRow,
       {std::numeric_limits<double>::quiet_NaN(), -std::numeric_limits<double>::infinity(),
        std::numeric_limits<double>::infinity()},
       {"0" + blanks(12) + "NaN" + "  " + blanks(11) + "-Inf" + "  " + blanks(12) + "Inf"}},
  });
}

struct ErrorCase {
  const char* name;
  const Format* format;
  std::vector<Value> values;
  WalkError error;
  std::vector<std::string> records;  // handed over before the error
};

constexpr Format kI5{"(I5)"};
constexpr Format kF5{"(F5.1)"};
constexpr Format kA{"(A)"};
constexpr Format kE20{"(E20.8)"};
constexpr Format kHeadingThenI5{R"f(("abc", /, I5))f"};
constexpr Format kHeading{R"f(("heading", /))f"};
constexpr Format kGroupWithoutData{R"f((I3, 2("x")))f"};
constexpr Format kI3{"(I3)"};
constexpr Format kPromptError{R"f((A, \, I2))f"};

// A value whose type does not suit its item, or values that the format can never take, stop the
// statement at once: records already handed over stay, the unfinished one is dropped.
TEST(Walk, Errors) {
  const std::vector<ErrorCase> cases = {
      {"a double met by I", &kI5, {1.5}, WalkError::real_item, {}},
      {"a double met by A", &kA, {2.0}, WalkError::real_item, {}},
      {"an integer met by F", &kF5, {3}, WalkError::integer_item, {}},
      {"an integer met by A", &kA, {7}, WalkError::integer_item, {}},
      {"a string met by I", &kI5, {"x"}, WalkError::text_item, {}},
      {"a string met by E", &kE20, {"x"}, WalkError::text_item, {}},
      {"records before the error stay handed over", &kHeadingThenI5, {"x"},
       WalkError::text_item, {"abc"}},
      {"after reversion", &kI3, {1, 2.0}, WalkError::real_item, {"  1"}},
      {"the error stops the walk before the continue item", &kPromptError, {"p", 1.0},
       WalkError::real_item, {}},
      {"values but no data item", &kHeading, {1}, WalkError::values_left_over, {"heading"}},
      // Reversion would go round the data-free group for ever.
      {"no data item from the reversion point on", &kGroupWithoutData, {1, 2},
       WalkError::values_left_over, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Records sink;
    const WalkResult result = walk(*c.format, c.values, sink);
    EXPECT_EQ(result.error, c.error);
    EXPECT_FALSE(result.continue_seen);
    EXPECT_EQ(sink.records, c.records);
  }
}

}  // namespace
