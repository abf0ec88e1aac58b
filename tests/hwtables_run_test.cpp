// Whole runs of hwtables inside the test process, through hwtables::run() on memory streams.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "run.h"

namespace {

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  EXPECT_TRUE(in.good()) << "cannot read " << path;
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

const std::string kDir = std::string(HW_TEST_DATA) + "/hwtables/";

// A run keeps nothing for the next one in the same process (the set table, the read's destinations
// and the solver state start afresh): two runs in a row both give the bytes of the program run.
TEST(HwtablesInProcess, EveryRunStartsAfresh) {
  for (int pass = 1; pass <= 2; ++pass) {
    SCOPED_TRACE("run " + std::to_string(pass));
    recordio::MemoryStreams io;
    io.input = read_file(kDir + "kept_values.in");
    EXPECT_EQ(hwtables::run(recordio::memory_environment(io)), 0);
    EXPECT_EQ(io.output, read_file(kDir + "kept_values.out"));
    EXPECT_EQ(io.error, "");
  }
}

// With both streams on a terminal one console unit reads and writes: each read starts the typed
// input on the line after the prompt (CR LF before it) and ends that line, so the Table 1 row that
// follows gets one line end instead of two, and the page of Table 2 after the end of input starts
// with the page sequence right after the line end of the last prompt. A set over two lines is one
// read. Expected bytes: the emulation's terminal mode (hwtables_model.py --terminal).
TEST(HwtablesInProcess, TerminalSessionSharesOneLineState) {
  recordio::MemoryStreams io;
  io.input = read_file(kDir + "terminal_session.in");
  io.terminal = true;
  EXPECT_EQ(hwtables::run(recordio::memory_environment(io)), 0);
  EXPECT_EQ(io.output, read_file(kDir + "terminal_session.out"));
  EXPECT_EQ(io.error, "");
}

}  // namespace
