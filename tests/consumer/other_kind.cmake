# Configures and builds the libraries and programs of the tree in the other kind (no tests, no
# benchmarks), then runs the round trip on that build.
# Variables: TREE, OTHER_BUILD, SHARED, BUILD_TYPE, WORK_DIR, SOURCE_DIR, and those of the round trip.
# The Python package too, on this build's interpreter, so that its install is checked from both
# kinds (a shared build's module must find the installed shared library).
if(PYTHON)
  set(python_options -DHW_BUILD_PYTHON=ON -DPython3_EXECUTABLE=${PYTHON})
else()
  set(python_options -DHW_BUILD_PYTHON=OFF)
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -S ${TREE} -B ${OTHER_BUILD} -DBUILD_SHARED_LIBS=${SHARED}
                        -DCMAKE_BUILD_TYPE=${BUILD_TYPE} -DBUILD_TESTING=OFF -DHW_BUILD_BENCH=OFF
                        ${python_options}
                RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "configuring the other kind failed")
endif()
# Every core, unless CMAKE_BUILD_PARALLEL_LEVEL says how many (a machine shared with others).
if(DEFINED ENV{CMAKE_BUILD_PARALLEL_LEVEL})
  set(jobs "")
else()
  cmake_host_system_information(RESULT cores QUERY NUMBER_OF_LOGICAL_CORES)
  set(jobs -j ${cores})
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${OTHER_BUILD} ${jobs} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "building the other kind failed")
endif()
set(BUILD_DIR ${OTHER_BUILD})
include(${CMAKE_CURRENT_LIST_DIR}/round_trip.cmake)
