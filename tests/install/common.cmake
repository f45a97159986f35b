# Shared by the install test scripts.

# A program that loops (a forwarding cycle, say) fails the test, not CI.
set(kRunTimeout 120)

# run(<command>...): runs in WORK and fails the test on a non-zero status;
# the standard output is left in `out`.
function(run)
  execute_process(COMMAND ${ARGN} WORKING_DIRECTORY ${WORK} TIMEOUT ${kRunTimeout}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${ARGN}: ${rc}\n${out}${err}")
  endif()
  set(out "${out}" PARENT_SCOPE)
endfunction()

# expect(<what> <actual> <expected>)
function(expect what actual expected)
  if(NOT actual STREQUAL expected)
    message(FATAL_ERROR "${what}:\n--- got:\n${actual}\n--- expected:\n${expected}")
  endif()
endfunction()

# readme_block(<out-var> <first line>): the README's indented command block
# that starts with <first line>, up to the blank line after it, without its
# indentation. Plain string operations only: a block may hold semicolons.
function(readme_block var first)
  file(READ ${README} text)
  string(FIND "${text}" "\n    ${first}\n" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "README: no command block starting with '${first}'")
  endif()
  string(SUBSTRING "${text}" ${at} -1 text)
  string(FIND "${text}" "\n\n" end)
  string(SUBSTRING "${text}" 0 ${end} text)
  string(REPLACE "\n    " "\n" text "${text}")
  string(SUBSTRING "${text}" 1 -1 text)
  set(${var} "${text}\n" PARENT_SCOPE)
endfunction()
