# The one Python interpreter of a build, chosen once before anything uses Python: the package
# (python/) is built for it, and every test that runs Python (the independent model, the
# package's tests, the README's commands) runs on it, so `make` and a plain `cmake -S . -B build`
# agree on it. The rule, stated the same way in the README:
#   1. -DPython3_EXECUTABLE=... when given;
#   2. otherwise the first python3 on PATH if it imports numpy and pybind11, else /usr/bin/python3
#      if that one does (machines whose first python3 is a separate build that does not see the
#      system's packages);
#   3. when neither does, the first python3 on PATH (the model's tests need the standard library
#      only; the package is then skipped with a note).
# The choice is cached in Python3_EXECUTABLE, which FindPython3 takes as the interpreter to use.
if(NOT Python3_EXECUTABLE)
  find_program(HW_FIRST_PYTHON3 NAMES python3 NO_CACHE)
  set(hw_python "")
  foreach(candidate IN ITEMS ${HW_FIRST_PYTHON3} /usr/bin/python3)
    if(NOT EXISTS ${candidate})
      continue()
    endif()
    execute_process(COMMAND ${candidate} -c "import numpy, pybind11"
                    RESULT_VARIABLE hw_rc OUTPUT_QUIET ERROR_QUIET)
    if(hw_rc EQUAL 0)
      set(hw_python ${candidate})
      break()
    endif()
  endforeach()
  if(NOT hw_python AND HW_FIRST_PYTHON3)
    set(hw_python ${HW_FIRST_PYTHON3})
  endif()
  if(hw_python)
    set(Python3_EXECUTABLE ${hw_python} CACHE FILEPATH
        "The one python3 of this build: the hwprops package is built for it, the Python tests run on it")
  endif()
endif()
if(Python3_EXECUTABLE)
  message(STATUS "Python interpreter of this build: ${Python3_EXECUTABLE}")
endif()
