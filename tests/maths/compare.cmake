# Runs a program built against the real library and the same program built
# through libqnt_rt.so.2; their outputs must be identical.
#   cmake -DDIRECT=<exe> -DTHROUGH=<exe> -P compare.cmake
foreach(which DIRECT THROUGH)
  execute_process(COMMAND ${${which}} OUTPUT_VARIABLE out_${which} ERROR_VARIABLE err
                  RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${${which}} failed (${status}):\n${out_${which}}${err}")
  endif()
endforeach()
if(out_DIRECT STREQUAL "")
  message(FATAL_ERROR "${DIRECT} printed nothing")
endif()
if(NOT out_DIRECT STREQUAL out_THROUGH)
  message(FATAL_ERROR "outputs differ\n--- direct:\n${out_DIRECT}--- through the library:\n${out_THROUGH}")
endif()
message(STATUS "identical:\n${out_THROUGH}")
