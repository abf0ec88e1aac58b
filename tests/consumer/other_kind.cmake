# Configures and builds the libraries and programs of the tree in the other kind (no tests, no
# benchmarks), then runs the round trip on that build.
# Variables: TREE, OTHER_BUILD, SHARED, BUILD_TYPE, WORK_DIR, SOURCE_DIR.
execute_process(COMMAND ${CMAKE_COMMAND} -S ${TREE} -B ${OTHER_BUILD} -DBUILD_SHARED_LIBS=${SHARED}
                        -DCMAKE_BUILD_TYPE=${BUILD_TYPE} -DBUILD_TESTING=OFF -DHW_BUILD_BENCH=OFF
                        -DHW_BUILD_PYTHON=OFF
                RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "configuring the other kind failed")
endif()
cmake_host_system_information(RESULT cores QUERY NUMBER_OF_LOGICAL_CORES)
execute_process(COMMAND ${CMAKE_COMMAND} --build ${OTHER_BUILD} -j ${cores} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "building the other kind failed")
endif()
set(BUILD_DIR ${OTHER_BUILD})
include(${CMAKE_CURRENT_LIST_DIR}/round_trip.cmake)
