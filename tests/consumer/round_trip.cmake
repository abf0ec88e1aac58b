# Installs a build tree into a fresh prefix and uses it as a packager and a user would: the
# consumer project through find_package (C++ API, legacy routines, C interface), a C program
# through pkg-config, the installed table program on the example sets, and for a shared build
# the libraries' dependencies and exported symbols and a load from Python ctypes.
# Variables: BUILD_DIR, WORK_DIR, SOURCE_DIR (the consumer project), TREE (the source tree).
file(REMOVE_RECURSE ${WORK_DIR})
set(prefix ${WORK_DIR}/prefix)
function(run)
  execute_process(COMMAND ${ARGV} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "failed (${rc}): ${ARGV}\n${out}\n${err}")
  endif()
  set(run_output "${out}" PARENT_SCOPE)
endfunction()
run(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix})

# Nothing but the library's own headers: no recordio, no internals.
foreach(unwanted include/recordio include/hwprops/newton_core.h include/hwprops/records.h)
  if(EXISTS ${prefix}/${unwanted})
    message(FATAL_ERROR "installed but internal: ${unwanted}")
  endif()
endforeach()
file(GLOB libdir LIST_DIRECTORIES true ${prefix}/lib*)
list(GET libdir 0 libdir)

run(${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${WORK_DIR}/build -DCMAKE_PREFIX_PATH=${prefix}
    -DCMAKE_BUILD_TYPE=Release)
run(${CMAKE_COMMAND} --build ${WORK_DIR}/build)
foreach(program consumer legacy_consumer c_consumer)
  run(${WORK_DIR}/build/${program})
endforeach()
# The Fortran module through the CMake package, where the package has it.
if(EXISTS ${prefix}/lib/cmake/hwprops/hwpropsFortranTargets.cmake OR
   EXISTS ${libdir}/cmake/hwprops/hwpropsFortranTargets.cmake)
  run(${WORK_DIR}/build/fortran_consumer)
endif()

# pkg-config, as a Makefile user would link.
find_program(PKG_CONFIG pkg-config)
if(PKG_CONFIG)
  set(ENV{PKG_CONFIG_PATH} ${libdir}/pkgconfig)
  run(${PKG_CONFIG} --cflags --libs --static hwprops)
  string(STRIP "${run_output}" flags)
  separate_arguments(flags UNIX_COMMAND "${flags}")
  run(c++ -std=c++20 -x c ${SOURCE_DIR}/main.c -x none ${flags} -Wl,-rpath,${libdir}
      -o ${WORK_DIR}/pc_consumer)
  run(${WORK_DIR}/pc_consumer)
  # A Fortran user: the installed module source compiled with the program (any compiler), and
  # the installed .mod file with its library (this build's compiler).
  find_program(GFORTRAN gfortran)
  if(GFORTRAN)
    run(${PKG_CONFIG} --variable=fortran_source hwprops)
    string(STRIP "${run_output}" fortran_source)
    if(NOT EXISTS ${fortran_source})
      message(FATAL_ERROR "the Fortran module's source is not installed: ${fortran_source}")
    endif()
    file(MAKE_DIRECTORY ${WORK_DIR}/fortran_source)
    run(${GFORTRAN} -std=f2008 -c ${fortran_source} -J ${WORK_DIR}/fortran_source
        -o ${WORK_DIR}/fortran_source/hwprops.o)
    run(${PKG_CONFIG} --libs --static hwprops)
    string(STRIP "${run_output}" flags)
    separate_arguments(flags UNIX_COMMAND "${flags}")
    run(${GFORTRAN} -I${WORK_DIR}/fortran_source ${SOURCE_DIR}/main.f90
        ${WORK_DIR}/fortran_source/hwprops.o ${flags} -Wl,-rpath,${libdir}
        -o ${WORK_DIR}/fortran_from_source)
    run(${WORK_DIR}/fortran_from_source)
    if(EXISTS ${libdir}/pkgconfig/hwprops_fortran.pc)
      run(${PKG_CONFIG} --cflags --libs --static hwprops_fortran)
      string(STRIP "${run_output}" flags)
      separate_arguments(flags UNIX_COMMAND "${flags}")
      run(${GFORTRAN} ${SOURCE_DIR}/main.f90 ${flags} -Wl,-rpath,${libdir}
          -o ${WORK_DIR}/fortran_from_module)
      run(${WORK_DIR}/fortran_from_module)
    endif()
  endif()
endif()

# The installed program prints the example tables byte for byte.
execute_process(COMMAND ${prefix}/bin/hwtables INPUT_FILE ${TREE}/examples/sets.txt
                OUTPUT_FILE ${WORK_DIR}/tables.lst RESULT_VARIABLE rc)
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${WORK_DIR}/tables.lst
                        ${TREE}/tests/data/hwtables/examples_sets.out RESULT_VARIABLE differ)
if(NOT rc EQUAL 0 OR NOT differ EQUAL 0)
  message(FATAL_ERROR "installed hwtables: status ${rc}, output differs: ${differ}")
endif()

file(GLOB shared ${libdir}/libhwprops.so)
if(shared)
  # The core needs the standard library only.
  run(readelf -d ${libdir}/libhwprops.so)
  string(REGEX MATCHALL "\\(NEEDED\\)[^\n]*\\[([^]]+)\\]" needed "${run_output}")
  foreach(line ${needed})
    if(NOT line MATCHES "\\[(libstdc\\+\\+|libm|libgcc_s|libc|ld-linux[-_a-z0-9]*)\\.so")
      message(FATAL_ERROR "libhwprops.so needs more than the standard library: ${line}")
    endif()
  endforeach()
  # It exports the public API only: every exported name is declared in an installed header,
  # and none is of the library's internal namespaces.
  file(GLOB headers ${prefix}/include/hwprops/*.h)
  set(header_text "")
  foreach(h ${headers})
    file(READ ${h} text)
    string(APPEND header_text "${text}")
  endforeach()
  run(nm -D -C --defined-only ${libdir}/libhwprops.so)
  string(REPLACE "\n" ";" symbols "${run_output}")
  foreach(line ${symbols})
    if(line MATCHES " [TtWVDR] (.*)$")
      set(name "${CMAKE_MATCH_1}")
      if(name MATCHES "^(typeinfo|vtable|guard variable)")
        continue()
      endif()
      if(NOT name MATCHES "^(hwprops::([A-Za-z_]+)[( ]|(hwprops_[a-z_]+)$)" OR
         name MATCHES "detail|anonymous")
        message(FATAL_ERROR "libhwprops.so exports what is not its API: ${name}")
      endif()
      set(id "${CMAKE_MATCH_2}${CMAKE_MATCH_3}")
      string(FIND "${header_text}" "${id}" at)
      if(at EQUAL -1)
        message(FATAL_ERROR "libhwprops.so exports ${name}, declared in no installed header")
      endif()
    endif()
  endforeach()
  # The legacy library exports its routines, records and setting, not the core's API again.
  run(nm -D -C --defined-only ${libdir}/libhwprops_legacy.so)
  string(REPLACE "\n" ";" symbols "${run_output}")
  foreach(line ${symbols})
    if(line MATCHES " [TtWVDB] (.*)$")
      set(name "${CMAKE_MATCH_1}")
      if(NOT name MATCHES "^(ZEP[A-Z][A-Z]1|NEWTON|SOLVST|hwprops::legacy::)")
        message(FATAL_ERROR "libhwprops_legacy.so exports what is not its API: ${name}")
      endif()
    endif()
  endforeach()
  find_program(PYTHON3 python3)
  if(PYTHON3)
    run(${PYTHON3} ${TREE}/tests/consumer/ctypes_solve.py ${libdir}/libhwprops.so)
  endif()
endif()
