# A fresh configure of the tree on a machine whose first python3 on PATH runs but cannot import
# numpy (here /usr/bin/python3 without its site folders): the build must still choose one
# interpreter, /usr/bin/python3, for the package and for every test that runs Python, as the
# README's rule says. Skipped where /usr/bin/python3 itself lacks numpy or pybind11.
# Variables: TREE, WORK_DIR.
execute_process(COMMAND /usr/bin/python3 -c "import numpy, pybind11" RESULT_VARIABLE rc
                OUTPUT_QUIET ERROR_QUIET)
if(NOT rc EQUAL 0)
  message("skipped: /usr/bin/python3 does not import numpy and pybind11")
  return()
endif()
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR}/stub)
file(WRITE ${WORK_DIR}/stub/python3 "#!/bin/sh\nexec /usr/bin/python3 -S \"$@\"\n")
file(CHMOD ${WORK_DIR}/stub/python3 PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
execute_process(COMMAND ${WORK_DIR}/stub/python3 -c "import numpy" RESULT_VARIABLE rc
                OUTPUT_QUIET ERROR_QUIET)
if(rc EQUAL 0)
  message(FATAL_ERROR "the stand-in python3 imports numpy: the test shows nothing")
endif()

execute_process(
  COMMAND ${CMAKE_COMMAND} -E env PATH=${WORK_DIR}/stub:$ENV{PATH}
          ${CMAKE_COMMAND} -S ${TREE} -B ${WORK_DIR}/build -DHW_BUILD_BENCH=OFF
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "configure failed (${rc}):\n${out}\n${err}")
endif()
if(NOT out MATCHES "hwprops Python package for /usr/bin/python3 ")
  message(FATAL_ERROR "the package is not built for /usr/bin/python3:\n${out}")
endif()
# Every test that runs an interpreter runs the chosen one: none names the stand-in, and the
# model's tests and the package's tests both name /usr/bin/python3.
file(GLOB_RECURSE testfiles ${WORK_DIR}/build/CTestTestfile.cmake)
set(all "")
foreach(f IN LISTS testfiles)
  file(READ ${f} text)
  string(APPEND all "${text}")
endforeach()
if(all MATCHES "${WORK_DIR}/stub/python3")
  message(FATAL_ERROR "a test runs the first python3 on PATH, not the build's interpreter")
endif()
foreach(test model.selfcheck python_test_api)
  if(NOT all MATCHES "add_test\\(\\[=\\[${test}\\]=\\] \"/usr/bin/python3\"")
    message(FATAL_ERROR "${test} does not run on /usr/bin/python3")
  endif()
endforeach()
