# Runs PROGRAM on the benchmarks matching FILTER and checks its exit status is STATUS and its
# output holds OUTPUT.
execute_process(COMMAND ${PROGRAM} --benchmark_filter=^${FILTER}$ --benchmark_min_time=0.001
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
message("${out}${err}")
if(NOT status STREQUAL "${STATUS}")
  message(FATAL_ERROR "exit status ${status}, expected ${STATUS}")
endif()
string(FIND "${out}${err}" "${OUTPUT}" at)
if(at EQUAL -1)
  message(FATAL_ERROR "the output lacks \"${OUTPUT}\"")
endif()
