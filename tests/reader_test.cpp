// The list-directed reader: separators, null values, slash, repeat counts, integer and real
// conversion, the end of input and the end-of-file mark, and every error number, on the exact
// values read. Destinations start at sentinels, so a null value or a slash is seen to leave
// them alone. The whole-run tests pin the report bytes and exit status of a failed read.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <recordio/recordio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace {

using recordio::LineSource;
using recordio::ReadResult;

// The input set of the table program: two integers and four doubles.
struct Set {
  std::int32_t K, L;
  double VI1, VI2, VO1, VO2;
  bool operator==(const Set&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Set& s) {
  return os << "{" << s.K << ", " << s.L << ", " << s.VI1 << ", " << s.VI2 << ", " << s.VO1 << ", "
            << s.VO2 << "}";
}

constexpr std::int32_t SK = -11, SL = -22;
constexpr double S1 = -1.25, S2 = -2.5, S3 = -3.75, S4 = -4.5;
constexpr Set kSentinels{SK, SL, S1, S2, S3, S4};

recordio::ListOutcome read_set(LineSource& source, Set& s) {
  const recordio::Destination list[] = {&s.K, &s.L, &s.VI1, &s.VI2, &s.VO1, &s.VO2};
  return recordio::read_list(source, list);
}

LineSource memory_source(const std::string& text, bool terminal = false) {
  return LineSource(std::make_shared<recordio::MemoryInput>(text), terminal);
}

struct ReadCase {
  const char* name;
  std::string input;
  Set expected;
  ReadResult result = ReadResult::completed;
  int failure = 0;
};

void check(const ReadCase& c, bool terminal = false) {
  SCOPED_TRACE(c.name);
  LineSource source = memory_source(c.input, terminal);
  Set s = kSentinels;
  const recordio::ListOutcome outcome = read_set(source, s);
  EXPECT_EQ(outcome.failure.number, c.failure) << outcome.failure.message;
  EXPECT_EQ(outcome.result, c.result);
  EXPECT_EQ(s, c.expected);
}

TEST(ListReader, SeparatorsLinesAndNullValues) {
  const ReadCase cases[] = {
      {"blanks", "1 2 3 4 5 6\n", {1, 2, 3, 4, 5, 6}},
      {"commas", "1,2,3,4,5,6\n", {1, 2, 3, 4, 5, 6}},
      // A comma after a blank-ended value belongs to that separator.
      {"commas_with_blanks", "1 , 2 ,3, 4 ,  5,6\n", {1, 2, 3, 4, 5, 6}},
      {"tabs", "1\t2\t 3\t\t4 5 6\n", {1, 2, 3, 4, 5, 6}},
      {"three_lines", "1 2\n3 4\n5 6\n", {1, 2, 3, 4, 5, 6}},
      {"empty_lines_and_leading_blanks", "\n   \n  1 2 3\n\n 4 5 6\n", {1, 2, 3, 4, 5, 6}},
      {"crlf_line_ends", "1 2 3\r\n4 5 6\r\n", {1, 2, 3, 4, 5, 6}},
      {"last_line_without_line_end", "1 2 3 4 5 6", {1, 2, 3, 4, 5, 6}},
      // A line end after a comma is a blank, not a null value.
      {"comma_at_line_end", "1,2,\n3,4,5,6\n", {1, 2, 3, 4, 5, 6}},
      {"two_commas_null", "1,,3,4,5,6\n", {1, SL, 3, 4, 5, 6}},
      {"comma_first_null", ",2,3,4,5,6\n", {SK, 2, 3, 4, 5, 6}},
      {"comma_blank_comma_null", "1, ,3 4 5 6\n", {1, SL, 3, 4, 5, 6}},
      {"comma_after_blank_line_end", "1\n,2 3 4 5 6\n", {1, 2, 3, 4, 5, 6}},
      {"slash_after_two", "1 2 /\n", {1, 2, S1, S2, S3, S4}},
      {"slash_ends_a_value", "1 2/3 4 5 6\n", {1, 2, S1, S2, S3, S4}},
      {"slash_first", "/ 1 2 3 4 5 6\n", kSentinels},
      {"slash_after_null", "1,,/\n", {1, SL, S1, S2, S3, S4}},
  };
  for (const ReadCase& c : cases) check(c);
}

TEST(ListReader, RepeatCounts) {
  const ReadCase cases[] = {
      {"values_and_repeats", "2*0 1.5 4*7\n", {0, 0, 1.5, 7, 7, 7}},
      {"repeated_nulls", "1 2 3* 4\n", {1, 2, S1, S2, S3, 4}},
      {"repeated_nulls_then_comma", "1 2 3*,4\n", {1, 2, S1, S2, S3, 4}},
      {"repeated_nulls_at_line_end", "1 2 3*\n4\n", {1, 2, S1, S2, S3, 4}},
      {"repeat_beyond_the_list", "1 2 9*5\n", {1, 2, 5, 5, 5, 5}},
      {"repeat_over_both_types", "6*3\n", {3, 3, 3, 3, 3, 3}},
      {"signed_count", "+2*3 4*1\n", {3, 3, 1, 1, 1, 1}},
      {"count_beyond_32_bits", "99999999999*8\n", {8, 8, 8, 8, 8, 8}},
      {"repeated_value_then_slash", "2*4 2*1.5/ 9 9\n", {4, 4, 1.5, 1.5, S3, S4}},
  };
  for (const ReadCase& c : cases) check(c);
}

TEST(ListReader, IntegerForms) {
  constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
  constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
  const ReadCase cases[] = {
      {"signs", "+7 -0 1 2 3 4\n", {7, 0, 1, 2, 3, 4}},
      {"range_ends", "2147483647 -2147483648 0 0 0 0\n", {kMax, kMin, 0, 0, 0, 0}},
      {"leading_zeros", "0000000000000000000012 -007 0 0 0 0\n", {12, -7, 0, 0, 0, 0}},
      {"bases", "16#1F -2#101 0 0 0 0\n", {31, -5, 0, 0, 0, 0}},
      {"hash_alone_is_base_16", "#ff -#10 0 0 0 0\n", {255, -16, 0, 0, 0, 0}},
      {"base_36_either_case", "36#Zz 8#777 0 0 0 0\n", {36 * 35 + 35, 511, 0, 0, 0, 0}},
      // After base ten a further # names a new base.
      {"base_ten_then_base", "10#16#FF 10#99 0 0 0 0\n", {255, 99, 0, 0, 0, 0}},
      {"base_range_ends", "-16#80000000 16#7FFFFFFF 0 0 0 0\n", {kMin, kMax, 0, 0, 0, 0}},
  };
  for (const ReadCase& c : cases) check(c);
}

TEST(ListReader, RealForms) {
  const std::string hundred = "0." + std::string(97, '0') + "1";  // 100 characters: 1e-98
  ASSERT_EQ(hundred.size(), 100u);
  const ReadCase cases[] = {
      // 1.5D3, 1.5e3 and 1.5+3 are all one and a half thousand.
      {"exponent_letters_and_bare_sign",
       "1 2 1.5D3 1.5e3 1.5+3 -2.5-1\n",
       {1, 2, 1500, 1500, 1500, -0.25}},
      {"points_and_plain_integers", "1 2 .5 5. +3 1E-2\n", {1, 2, 0.5, 5, 3, 0.01}},
      {"exponent_signs_and_lower_d",
       "1 2 1d+3 2D-1 7e0 12345678901234567890\n",
       {1, 2, 1000, 0.2, 7, 12345678901234567890.0}},
      {"largest_double",
       "1 2 1.7976931348623157e308 -1.7976931348623157D308 0 0\n",
       {1, 2, std::numeric_limits<double>::max(), -std::numeric_limits<double>::max(), 0, 0}},
      // Too small for a double: the nearest double, zero with its sign below the subnormals.
      {"underflow",
       "1 2 1e-400 -1e-400 4.9e-324 1e-310\n",
       {1, 2, 0.0, -0.0, std::numeric_limits<double>::denorm_min(), 1e-310}},
      {"hundred_characters", "1 2 " + hundred + " 0 0 0\n", {1, 2, 1e-98, 0, 0, 0}},
  };
  for (const ReadCase& c : cases) check(c);

  LineSource source = memory_source("1 2 -1e-400 -0 0 0\n");
  Set s = kSentinels;
  read_set(source, s);
  EXPECT_TRUE(std::signbit(s.VI1));
  EXPECT_TRUE(std::signbit(s.VI2));
}

TEST(ListReader, EndOfInputAndEndOfFileMark) {
  const ReadCase cases[] = {
      {"empty_input", "", kSentinels, ReadResult::end_of_input},
      {"only_empty_lines", "\n\n  \n", kSentinels, ReadResult::end_of_input},
      // Values read before the end keep their new values.
      {"end_in_the_middle", "1 2 3", {1, 2, 3, S2, S3, S4}, ReadResult::end_of_input},
      // A line ending in the mark ends the input; its values are not used.
      {"mark_after_values", "1 2\x1A\n3 4 5 6\n", kSentinels, ReadResult::end_of_input},
      {"mark_alone", "\x1A\n1 2 3 4 5 6\n", kSentinels, ReadResult::end_of_input},
      {"mark_line_with_crlf", "1 2 3\r\n\x1A\r\n", {1, 2, 3, S2, S3, S4}, ReadResult::end_of_input},
      {"mark_after_earlier_line",
       "1 2\n3 4\x1A\n",
       {1, 2, S1, S2, S3, S4},
       ReadResult::end_of_input},
      // The mark at the very end of the input, in place of the last line end, is not part of
      // the last line.
      {"mark_at_very_end", "1 2 3 4 5 6\x1A", {1, 2, 3, 4, 5, 6}},
      {"marks_at_very_end", "1 2 3 4 5 6\x1A\x1A", {1, 2, 3, 4, 5, 6}},
      {"mark_at_very_end_too_few", "1 2 3\x1A", {1, 2, 3, S2, S3, S4}, ReadResult::end_of_input},
      {"mark_after_last_line_end", "1 2\n\x1A", {1, 2, S1, S2, S3, S4}, ReadResult::end_of_input},
      // Inside a line the mark is an ordinary character, which is no number.
      {"mark_inside_line", "1 2 \x1A 3\n", {1, 2, S1, S2, S3, S4}, ReadResult::completed, 6103},
  };
  for (const ReadCase& c : cases) check(c);
}

TEST(ListReader, ErrorNumbers) {
  const std::string too_long = "0." + std::string(98, '0') + "1";  // 101 characters
  const ReadCase cases[] = {
      {"point_in_integer", "1.0 2 3 4 5 6\n", kSentinels, ReadResult::completed, 6101},
      {"exponent_in_integer", "1e5\n", kSentinels, ReadResult::completed, 6101},
      {"sign_alone", "+ 2\n", kSentinels, ReadResult::completed, 6101},
      {"letter_after_digits", "12a\n", kSentinels, ReadResult::completed, 6101},
      {"digit_beyond_base", "2#12\n", kSentinels, ReadResult::completed, 6101},
      {"letter_beyond_base", "16#G\n", kSentinels, ReadResult::completed, 6101},
      {"no_digits_after_base", "16#\n", kSentinels, ReadResult::completed, 6101},
      {"sign_after_base", "16#-1\n", kSentinels, ReadResult::completed, 6101},
      // A real before '*' is no repeat count; the value as a whole is no integer.
      {"real_before_star", "1.5*2\n", kSentinels, ReadResult::completed, 6101},
      {"above_int32", "2147483648\n", kSentinels, ReadResult::completed, 6100},
      {"below_int32", "1 -2147483649\n", {1, SL, S1, S2, S3, S4}, ReadResult::completed, 6100},
      {"twenty_digits", "99999999999999999999\n", kSentinels, ReadResult::completed, 6100},
      {"base_value_above_int32", "16#80000000\n", kSentinels, ReadResult::completed, 6100},
      {"further_hash_after_base_16", "16#1#2\n", kSentinels, ReadResult::completed, 6302},
      {"further_hash_after_base_2", "2#1#1\n", kSentinels, ReadResult::completed, 6302},
      {"base_1", "1#1\n", kSentinels, ReadResult::completed, 6303},
      {"base_0", "0#1\n", kSentinels, ReadResult::completed, 6303},
      {"base_37", "37#1\n", kSentinels, ReadResult::completed, 6303},
      {"base_beyond_32_bits", "99999999999#1\n", kSentinels, ReadResult::completed, 6303},
      {"word_for_real", "1 2 abc\n", {1, 2, S1, S2, S3, S4}, ReadResult::completed, 6103},
      {"exponent_letter_without_digits",
       "1 2 1.5E\n",
       {1, 2, S1, S2, S3, S4},
       ReadResult::completed,
       6103},
      {"exponent_sign_without_digits",
       "1 2 1.5E+\n",
       {1, 2, S1, S2, S3, S4},
       ReadResult::completed,
       6103},
      {"two_points", "1 2 1.2.3\n", {1, 2, S1, S2, S3, S4}, ReadResult::completed, 6103},
      {"point_alone", "1 2 .\n", {1, 2, S1, S2, S3, S4}, ReadResult::completed, 6103},
      {"sign_alone_real", "1 2 -\n", {1, 2, S1, S2, S3, S4}, ReadResult::completed, 6103},
      {"point_in_exponent", "1 2 1.5E3.0\n", {1, 2, S1, S2, S3, S4}, ReadResult::completed, 6103},
      {"nan", "1 2 NaN\n", {1, 2, S1, S2, S3, S4}, ReadResult::completed, 6103},
      {"infinity", "1 2 inf\n", {1, 2, S1, S2, S3, S4}, ReadResult::completed, 6103},
      {"hex_float", "1 2 0x1p3\n", {1, 2, S1, S2, S3, S4}, ReadResult::completed, 6103},
      {"base_form_for_real", "1 2 16#FF\n", {1, 2, S1, S2, S3, S4}, ReadResult::completed, 6103},
      {"longer_than_100",
       "1 2 " + too_long + "\n",
       {1, 2, S1, S2, S3, S4},
       ReadResult::completed,
       6103},
      {"beyond_double", "1 2 1e400\n", {1, 2, S1, S2, S3, S4}, ReadResult::completed, 6104},
      {"beyond_double_negative",
       "1 2 -1.8D308\n",
       {1, 2, S1, S2, S3, S4},
       ReadResult::completed,
       6104},
      {"repeat_count_zero", "0*5\n", kSentinels, ReadResult::completed, 6502},
      {"repeat_count_negative", "1 -1*5\n", {1, SL, S1, S2, S3, S4}, ReadResult::completed, 6502},
      {"second_repeat_count", "2*3*4\n", kSentinels, ReadResult::completed, 6503},
      {"second_star_without_value", "2**\n", kSentinels, ReadResult::completed, 6503},
      {"text_for_integer", "'1'\n", kSentinels, ReadResult::completed, 6504},
      {"text_for_real", "1 2 'abc'\n", {1, 2, S1, S2, S3, S4}, ReadResult::completed, 6504},
      {"complex_for_real", "1 2 (1.0,2.0)\n", {1, 2, S1, S2, S3, S4}, ReadResult::completed, 6504},
      {"repeated_text", "2*'a'\n", kSentinels, ReadResult::completed, 6504},
  };
  for (const ReadCase& c : cases) check(c);
}

// Every read starts on a new line; the rest of a line after the last value is discarded, but a
// line is never skipped when the last value ended at its end. Repeats end with their read.
TEST(ListReader, EveryReadStartsOnANewLine) {
  struct Step {
    ReadResult result;
    Set values;
  };
  const struct {
    const char* name;
    std::string input;
    std::vector<Step> reads;
  } cases[] = {
      {"eight_values_for_six",
       "1 2 3 4 5 6 7 8\n9 10 11 12 13 14\n",
       {{ReadResult::completed, {1, 2, 3, 4, 5, 6}},
        {ReadResult::completed, {9, 10, 11, 12, 13, 14}}}},
      {"last_value_at_line_end",
       "1 2 3 4 5 6\n7 8 9 10 11 12\n",
       {{ReadResult::completed, {1, 2, 3, 4, 5, 6}},
        {ReadResult::completed, {7, 8, 9, 10, 11, 12}}}},
      {"trailing_comma_discarded",
       "1 2 3 4 5 6,\n7 8 9 10 11 12\n",
       {{ReadResult::completed, {1, 2, 3, 4, 5, 6}},
        {ReadResult::completed, {7, 8, 9, 10, 11, 12}}}},
      {"slash_discards_rest_of_line",
       "1 2 / 3 4\n5 6 7 8 9 10\n",
       {{ReadResult::completed, {1, 2, S1, S2, S3, S4}},
        {ReadResult::completed, {5, 6, 7, 8, 9, 10}}}},
      {"repeat_ends_with_its_read",
       "8*5\n1 2 3 4 5 6\n",
       {{ReadResult::completed, {5, 5, 5, 5, 5, 5}}, {ReadResult::completed, {1, 2, 3, 4, 5, 6}}}},
      {"set_then_end_of_input",
       "1 2 3 4 5 6\n",
       {{ReadResult::completed, {1, 2, 3, 4, 5, 6}}, {ReadResult::end_of_input, kSentinels}}},
      // A mark typed at a terminal ends the input of that read only; what is typed after it is
      // there for a later read.
      {"input_after_mark_line",
       "\x1A\n1 2 3 4 5 6\n",
       {{ReadResult::end_of_input, kSentinels}, {ReadResult::completed, {1, 2, 3, 4, 5, 6}}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LineSource source = memory_source(c.input);
    for (const Step& step : c.reads) {
      Set s = kSentinels;
      const recordio::ListOutcome outcome = read_set(source, s);
      EXPECT_EQ(outcome.failure.number, 0);
      EXPECT_EQ(outcome.result, step.result);
      EXPECT_EQ(s, step.values);
    }
  }
}

// A redirected file written with CR LF line ends and closed by the end-of-file mark, read from
// its descriptor: sets over two lines, a repeat, a null value, and the mark ending the input.
TEST(ListReader, RedirectedFileWithCrLfAndEndOfFileMark) {
  const int fd = ::open(HW_TEST_DATA "/recordio/dos_sets.txt", O_RDONLY);
  ASSERT_GE(fd, 0);
  LineSource source(std::make_shared<recordio::FdInput>(fd), false);
  const struct {
    ReadResult result;
    Set values;
  } reads[] = {
      {ReadResult::completed, {1, 100, 1.0e5, 2500, 20, 0}},
      {ReadResult::completed, {4, 200, 0.5, 0.5, S3, 1e-3}},
      {ReadResult::end_of_input, kSentinels},
  };
  for (const auto& expected : reads) {
    Set s = kSentinels;
    const recordio::ListOutcome outcome = read_set(source, s);
    EXPECT_EQ(outcome.failure.number, 0) << outcome.failure.message;
    EXPECT_EQ(outcome.result, expected.result);
    EXPECT_EQ(s, expected.values);
  }
  ::close(fd);
}

// A line typed at a terminal must fit the 132-character record, its line end counted as one;
// redirected lines far longer than that are read (their own limit: RedirectedRecordLimit).
TEST(ListReader, TerminalRecordLength) {
  const std::string fits = "1 2 3 4 5 6" + std::string(120, ' ');  // 131 characters
  ASSERT_EQ(fits.size(), 131u);
  const std::string over = fits + " ";
  const std::string long_line = std::string(5000, ' ') + "1 2 3 4 5 6" + std::string(5000, ' ');
  check({"terminal_131", fits + "\n", {1, 2, 3, 4, 5, 6}}, true);
  check({"terminal_131_crlf", fits + "\r\n", {1, 2, 3, 4, 5, 6}}, true);
  check({"terminal_132", over + "\n", kSentinels, ReadResult::completed, 6407}, true);
  check({"terminal_132_no_line_end", over, kSentinels, ReadResult::completed, 6407}, true);
  check({"redirected_10011", long_line + "\n", {1, 2, 3, 4, 5, 6}}, false);
}

// A redirected line is held up to kRecordLimit characters. The values a read takes from within
// that are read as from any line; a read that needs a character beyond the cut (a value running
// into it, or a value still to find) fails as an over-long value does: 6101 for an integer
// destination (the first two of the set), 6103 for a real one.
TEST(ListReader, RedirectedRecordLimit) {
  constexpr std::size_t kLimit = LineSource::kRecordLimit;
  const auto padded = [](const std::string& text, std::size_t size) {
    return text + std::string(size - text.size(), ' ');
  };
  const std::string values = "1 2 3 4 5 6";
  const ReadCase cases[] = {
      {"at_the_limit", padded(values, kLimit) + "\n", {1, 2, 3, 4, 5, 6}},
      {"at_the_limit_crlf", padded(values, kLimit) + "\r\n", {1, 2, 3, 4, 5, 6}},
      {"at_the_limit_last_line", padded(values, kLimit), {1, 2, 3, 4, 5, 6}},
      {"values_before_the_cut", padded(values, 5 * kLimit) + "\n", {1, 2, 3, 4, 5, 6}},
      {"last_value_ends_before_the_cut", padded("", kLimit - 12) + values + "  \n",
       {1, 2, 3, 4, 5, 6}},
      // Whether a value that reaches the cut ends there is not known: the blank after it is cut.
      {"last_value_reaches_the_cut", padded("", kLimit - 11) + values + " \n",
       {1, 2, 3, 4, 5, S4}, ReadResult::completed, 6103},
      {"integer_runs_into_the_cut", padded("", kLimit - 3) + "12345 2 3 4 5 6\n", kSentinels,
       ReadResult::completed, 6101},
      {"cut_last_line_without_line_end", padded("", kLimit - 3) + "1234", kSentinels,
       ReadResult::completed, 6101},
      {"blanks_to_the_cut_for_a_real", padded("1 2 3", 2 * kLimit) + "4 5 6\n",
       {1, 2, 3, S2, S3, S4}, ReadResult::completed, 6103},
      {"blanks_to_the_cut_for_an_integer", std::string(2 * kLimit, ' ') + values + "\n", kSentinels,
       ReadResult::completed, 6101},
      {"nul_bytes", std::string(3 * kLimit, '\0'), kSentinels, ReadResult::completed, 6101},
  };
  for (const ReadCase& c : cases) check(c);
}

// Standard input of one line that goes on for 256 times the limit (as good as without end for a
// reader that holds no more than the limit), counting the bytes it delivers.
class EndlessInput final : public recordio::InputDevice {
 public:
  explicit EndlessInput(std::string head, char fill) : head_(std::move(head)), fill_(fill) {}
  Outcome read_some(char* buffer, std::size_t size) override {
    size = std::min(size, 256 * LineSource::kRecordLimit - delivered);
    for (std::size_t i = 0; i < size; ++i, ++delivered) {
      buffer[i] = delivered < head_.size() ? head_[delivered] : fill_;
    }
    return {size, 0};
  }
  std::size_t delivered = 0;

 private:
  std::string head_;
  char fill_;
};

// Input that never ends its line: a read takes what it needs and fails at the cut, having read
// little more than the limit. The rest of a cut line is skipped as it arrives, its end (an
// end-of-file mark there too) not looked at, so a line of many times the limit whose values come
// first is followed by the next line's values.
TEST(ListReader, EndlessLineIsNotHeld) {
  constexpr std::size_t kLimit = LineSource::kRecordLimit;
  for (const char fill : {'\0', ' ', '7'}) {
    SCOPED_TRACE(static_cast<int>(fill));
    auto input = std::make_shared<EndlessInput>("1 2 3 ", fill);
    LineSource source(input, false);
    Set s = kSentinels;
    const recordio::ListOutcome outcome = read_set(source, s);
    EXPECT_EQ(outcome.failure.number, 6103);
    EXPECT_EQ(s, (Set{1, 2, 3, S2, S3, S4}));
    EXPECT_LE(input->delivered, kLimit + 3 * 4096);
  }
  const std::string long_line = "1 2 3 4 5 6" + std::string(40 * kLimit, ' ') + "\x1A\n";
  LineSource source = memory_source(long_line + "7 8 9 10 11 12\n");
  Set s = kSentinels;
  EXPECT_EQ(read_set(source, s).failure.number, 0);
  EXPECT_EQ(s, (Set{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(read_set(source, s).failure.number, 0);
  EXPECT_EQ(s, (Set{7, 8, 9, 10, 11, 12}));
}

// Standard input that the system cannot read.
class BrokenInput final : public recordio::InputDevice {
 public:
  explicit BrokenInput(std::string first) : first_(std::move(first)) {}
  Outcome read_some(char* buffer, std::size_t size) override {
    if (!first_.empty() && size >= first_.size()) {
      first_.copy(buffer, first_.size());
      const std::size_t n = first_.size();
      first_.clear();
      return {n, 0};
    }
    return {0, EIO};
  }

 private:
  std::string first_;
};

TEST(ListReader, ReadErrorAfterPartOfALine) {
  LineSource source(std::make_shared<BrokenInput>("1 2"), false);
  Set s = kSentinels;
  const recordio::ListOutcome outcome = read_set(source, s);
  EXPECT_EQ(outcome.failure.number, 6500);
  EXPECT_EQ(outcome.failure.message, "standard input cannot be read: Input/output error");
  // The line never ended, so none of its values was taken.
  EXPECT_EQ(s, kSentinels);
}

// ---- Whole runs: the report of a failed read, and the reader's place in the console ----

struct RunResult {
  int status = -1;
  recordio::MemoryStreams io;
};

RunResult run(std::string input, bool terminal, const std::function<void()>& body) {
  RunResult r;
  r.io.input = std::move(input);
  r.io.terminal = terminal;
  r.status = recordio::run_program(recordio::memory_environment(r.io), body);
  return r;
}

constexpr recordio::Format kPrompt{R"f((A, \))f"};

TEST(ConsoleRead, FailedReadsEndTheRunWithTheirReport) {
  const struct {
    const char* name;
    std::string input;
    bool terminal;
    std::string report;
  } cases[] = {
      {"end_of_input_without_branch", "", false,
       "\r\nrun-time error F6501: READ(CON)\r\n- the input ended while more values were "
       "expected\r\n"},
      {"mark_line_without_branch", "\x1A\n", true,
       "\r\nrun-time error F6501: READ(CON)\r\n- the input ended while more values were "
       "expected\r\n"},
      {"point_in_integer", "1.0\n", false,
       "\r\nrun-time error F6101: READ(CON)\r\n"
       "- the value \"1.0\" is not an integer: only a sign and digits may be typed\r\n"},
      {"word_for_real", "4 abc\n", false,
       "\r\nrun-time error F6103: READ(CON)\r\n- the value \"abc\" is not a number\r\n"},
      {"terminal_line_too_long", std::string(140, '1') + "\n", true,
       "\r\nrun-time error F6407: READ(CON)\r\n- the input line is longer than 131 characters\r\n"},
      // The quoted input shows its control characters as '?'.
      {"escape_sequence_for_real", "4 \x1b[2Jabc\n", false,
       "\r\nrun-time error F6103: READ(CON)\r\n- the value \"?[2Jabc\" is not a number\r\n"},
      // A line that never ends: the first 40 characters quoted of what was held.
      {"endless_line_of_nul_bytes", std::string(3 * LineSource::kRecordLimit, '\0'), false,
       "\r\nrun-time error F6101: READ(CON)\r\n- the value \"" + std::string(40, '?') +
           "...\" goes on past the 65536 characters a line may hold\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    bool returned = false;
    const RunResult r = run(c.input, c.terminal, [&] {
      std::int32_t n = 0;
      double x = 0.0;
      recordio::read({&n, &x}, false);
      returned = true;
      recordio::stop();
    });
    EXPECT_FALSE(returned);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.io.error, c.report);
    EXPECT_EQ(r.io.output, "");
  }
}

TEST(ConsoleRead, ReadErrorOfStandardInput) {
  recordio::MemoryStreams io;
  recordio::Environment env = recordio::memory_environment(io);
  env.input = std::make_shared<BrokenInput>("");
  const int status = recordio::run_program(env, [] {
    std::int32_t n = 0;
    recordio::read({&n}, true);
    recordio::stop();
  });
  EXPECT_EQ(status, 1);
  EXPECT_EQ(io.error,
            "\r\nrun-time error F6500: READ(CON)\r\n"
            "- standard input cannot be read: Input/output error\r\n");
}

// With the end branch the read reports the end and the program goes on: nothing is reported.
TEST(ConsoleRead, EndBranchReturnsEndOfInput) {
  Set s = kSentinels;
  ReadResult first = ReadResult::completed, second = ReadResult::completed;
  const RunResult r = run("1 2 3 4 5 6\n7 8", false, [&] {
    first = recordio::read({&s.K, &s.L, &s.VI1, &s.VI2, &s.VO1, &s.VO2}, true);
    second = recordio::read({&s.K, &s.L, &s.VI1, &s.VI2, &s.VO1, &s.VO2}, true);
    recordio::stop();
  });
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(first, ReadResult::completed);
  EXPECT_EQ(second, ReadResult::end_of_input);
  EXPECT_EQ(s, (Set{7, 8, 3, 4, 5, 6}));
  EXPECT_EQ(r.io.error, "");
}

// The prompt is written out before the program waits for input: the input device sees it on
// standard output when it is first asked for bytes.
class ProbeInput final : public recordio::InputDevice {
 public:
  ProbeInput(const std::string& output, std::string text)
      : output_(output), text_(std::move(text)) {}
  Outcome read_some(char* buffer, std::size_t size) override {
    seen_.push_back(output_);
    const std::size_t n = std::min(size, text_.size());
    text_.copy(buffer, n);
    text_.erase(0, n);
    return {n, 0};
  }
  std::vector<std::string> seen_;

 private:
  const std::string& output_;
  std::string text_;
};

TEST(ConsoleRead, PromptIsOutBeforeTheRead) {
  recordio::MemoryStreams io;
  recordio::Environment env = recordio::memory_environment(io);
  auto probe = std::make_shared<ProbeInput>(io.output, "4\n");
  env.input = probe;
  const int status = recordio::run_program(env, [] {
    std::int32_t n = 0;
    recordio::write(recordio::console(), kPrompt, {" N = "});
    recordio::read({&n}, false);
    recordio::stop();
  });
  EXPECT_EQ(status, 0);
  ASSERT_FALSE(probe->seen_.empty());
  EXPECT_EQ(probe->seen_.front(), "N = ");
}

// A failed read has ended the typed line: on a terminal the report's closing of the console owes
// it no line end; redirected, the output's line (the prompt's) is still open and gets one.
TEST(ConsoleRead, FailedReadEndsTheLine) {
  for (const bool terminal : {true, false}) {
    SCOPED_TRACE(terminal ? "terminal" : "redirected");
    const RunResult r = run("x\n", terminal, [] {
      std::int32_t n = 0;
      recordio::write(recordio::console(), kPrompt, {" N = "});
      recordio::read({&n}, false);
    });
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.io.output, terminal ? "N = " : "N = \r\n");
  }
}

}  // namespace
