# The configure step's assembler probe, on the toolchain checks alone: it
# passes with GNU as, also run through the editing wrapper beside this file,
# and stops configuring with its message when the assembler drops the
# entries' placement padding or pads every entry to a new block.
#   cmake -DCC=<C compiler> -DSOURCE=<this directory> -DWORK=<dir>
#         -P assembler_probe.cmake
cmake_minimum_required(VERSION 3.20)
set(message "The assembler cannot place the generated entries")
# name | sed script for the wrapper ("none": no wrapper) | configures?
set(cases
  "GNU as|none|yes"
  "GNU as through the wrapper||yes"
  "padding dropped|/, 0xcc$/d|no"
  "every entry padded|s/^.*, 0xcc$/\\t.p2align 5, 0xcc/|no")

file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
# The compiler flags are spliced into shell command lines: a blank in the
# wrapper's directory is written escaped.
string(REPLACE " " "\\ " wrapper_dir "${SOURCE}/")
set(failures)
set(k 0)
foreach(case IN LISTS cases)
  string(REPLACE "|" ";" case "${case}")
  list(GET case 0 name)
  list(GET case 1 edit)
  list(GET case 2 configures)
  set(flags)
  if(NOT edit STREQUAL "none")
    set(flags "-DCMAKE_ASM_FLAGS=-B${wrapper_dir}")
  endif()
  math(EXPR k "${k} + 1")
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env "QNT_AS_EDIT=${edit}"
            ${CMAKE_COMMAND} -S ${SOURCE}/probe -B ${WORK}/${k}
            -DCMAKE_C_COMPILER=${CC} -DCMAKE_ASM_COMPILER=${CC} ${flags}
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  string(FIND "${err}" "${message}" at)
  if(configures AND (NOT rc EQUAL 0 OR NOT at EQUAL -1))
    list(APPEND failures "${name}: configuring failed (${rc})\n${err}")
  elseif(NOT configures AND (rc EQUAL 0 OR at EQUAL -1))
    list(APPEND failures "${name}: expected '${message}', got status ${rc}\n${err}")
  endif()
endforeach()
if(failures)
  list(JOIN failures "\n" failures)
  message(FATAL_ERROR "${failures}")
endif()
