// The built hwtables on 200,000 input sets, its standard output read through a pipe as it comes:
// the run completes (the stop text, status 0), Table 1 has one row per set with the set numbers 1
// to 200,000 in order, Tables 2 to 6 and the closing block have one row per set each, and the peak
// memory stays within 1 KiB a set (the set table keeps 240 bytes a set; nothing else may grow with
// the input). tests/tools/load_test.sh measures the same at up to a million sets.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "faults_common.h"

#if defined(__SANITIZE_ADDRESS__)
#define HW_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define HW_UNDER_ASAN 1
#endif
#endif

namespace {

constexpr std::size_t kSets = 200000;

// What the pages of one run hold, counted line by line as the bytes arrive.
class PageCounter {
 public:
  void take(std::string_view bytes) {
    pending_.append(bytes);
    std::size_t from = 0;
    for (std::size_t at = pending_.find("\r\n"); at != std::string::npos;
         at = pending_.find("\r\n", from)) {
      line(std::string_view(pending_).substr(from, at - from));
      from = at + 2;
    }
    pending_.erase(0, from);
  }
  void finish() {
    line(pending_);
    pending_.clear();
  }

  std::size_t page = 0;                 // the last page header seen, 1 to 6
  std::array<std::size_t, 7> rows{};    // rows per page; rows[0] is the closing block
  std::size_t table1_out_of_order = 0;  // Table 1 rows whose set number is not the next one
  bool closing = false;                 // the closing heading has been seen
  std::string last_line;

 private:
  void line(std::string_view text) {
    if (text.size() >= 9 && text.substr(text.size() - 9, 7) == "PAGE : ") {
      page = static_cast<std::size_t>(text.back() - '0');
      return;
    }
    if (text.find("ISENTROPIC EXPANSION COEFFICIENT") != std::string_view::npos) {
      closing = true;
      return;
    }
    if (!text.empty()) last_line = text;
    if (closing) {
      if (text.size() == 81) ++rows[0];
      return;
    }
    // Table 1 rows end in the set number (I6); Tables 2 to 5 rows are as long; Table 6 rows
    // hold 108 characters.
    if (page >= 1 && page <= 5 && text.size() == 129) {
      ++rows[page];
      if (page == 1 && std::stoul(std::string(text.substr(123))) != rows[1]) {
        ++table1_out_of_order;
      }
    } else if (page == 6 && text.size() == 108) {
      ++rows[6];
    }
  }

  std::string pending_;
};

TEST(HwtablesLoad, TwoHundredThousandSetsAreAllPrinted) {
  const std::string in_path = faults::temp_path("load_in");
  {
    std::string input;
    input.reserve(kSets * 24);
    for (std::size_t i = 0; i < kSets; ++i) input += "4 0 1.0E5 150.0 0.0 1.9\n";
    faults::write_file(in_path, input);
  }
  int pipe_fds[2];
  ASSERT_EQ(pipe2(pipe_fds, O_CLOEXEC), 0);
  const int in = faults::open_fd(in_path);
  const pid_t pid = faults::spawn(faults::Start{HWTABLES_EXE, in, pipe_fds[1], 2, {}, false});
  ASSERT_GT(pid, 0);
  close(pipe_fds[1]);
  close(in);

  PageCounter pages;
  std::string buffer(1 << 16, '\0');
  for (;;) {
    const ssize_t n = read(pipe_fds[0], buffer.data(), buffer.size());
    if (n <= 0) break;
    pages.take(std::string_view(buffer.data(), static_cast<std::size_t>(n)));
  }
  pages.finish();
  close(pipe_fds[0]);
  int status = 0;
  rusage usage{};
  ASSERT_EQ(wait4(pid, &status, 0, &usage), pid);

  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(pages.last_line, "Stop - Program terminated.");
  for (std::size_t p = 1; p <= 6; ++p) {
    EXPECT_EQ(pages.rows[p], kSets) << "rows of Table " << p;
  }
  EXPECT_EQ(pages.rows[0], kSets) << "rows of the closing block";
  EXPECT_EQ(pages.table1_out_of_order, 0u);
#ifndef HW_UNDER_ASAN
  // ru_maxrss is in KiB. The sanitizers' shadow memory and quarantine make the figure meaningless.
  EXPECT_LT(static_cast<std::size_t>(usage.ru_maxrss), 32 * 1024 + kSets)
      << "peak resident memory in KiB";
#endif
}

}  // namespace
