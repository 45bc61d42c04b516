# The tree configured on a view of this machine where GoogleTest and Google Benchmark are hidden:
# with the tests and benchmarks off it configures (reda needs neither), with them on it stops
# with a message that names what is missing and how to go on.
# cmake -DSOURCE=... -DBINARY=... -DGENERATOR=... -DCOMPILER=... -DHIDDEN=prefix;... -P this
foreach(tests OFF ON)
  set(dir ${BINARY}/tests-${tests})
  file(REMOVE_RECURSE ${dir})
  execute_process(
    COMMAND ${CMAKE_COMMAND} -S ${SOURCE} -B ${dir} -G ${GENERATOR}
            -DCMAKE_CXX_COMPILER=${COMPILER} -DREDA_TESTS=${tests} -DREDA_BENCH=${tests}
            "-DCMAKE_IGNORE_PREFIX_PATH=${HIDDEN}"
    RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(tests STREQUAL "OFF" AND NOT result EQUAL 0)
    message(FATAL_ERROR "With the tests off, configuring failed:\n${out}\n${err}")
  endif()
  if(tests STREQUAL "OFF" AND NOT EXISTS ${dir}/launcher)
    message(FATAL_ERROR "With the tests off, reda's folder was not configured:\n${out}")
  endif()
  if(tests STREQUAL "ON")
    if(result EQUAL 0)
      message(FATAL_ERROR "With GoogleTest hidden and the tests on, configuring went through:\n${out}")
    endif()
    foreach(hint "needs GoogleTest" "apt-get install libgtest-dev" "-DREDA_TESTS=OFF")
      string(FIND "${err}" "${hint}" at)
      if(at EQUAL -1)
        message(FATAL_ERROR "The stop does not say '${hint}':\n${err}")
      endif()
    endforeach()
  endif()
  file(REMOVE_RECURSE ${dir})
endforeach()
