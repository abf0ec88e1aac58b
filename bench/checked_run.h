// The benchmark programs' run: Google Benchmark's own, except that a case which reports an error
// (SkipWithError) makes the program exit with status 1 instead of 0, so that a smoke run in CTest
// fails when a benchmark no longer computes what it measures.
#pragma once

// Initializes the library from the command line, runs the selected benchmarks with the default
// display (and file) reporters, and returns the program's exit status: 0, 1 when any case
// reported an error, 2 for an unrecognized argument.
int run_checked_benchmarks(int argc, char** argv);
