# A program linked against Debian's reference BLAS, LAPACK, LAPACKE and FFTW
# runs, without relinking, through the copy installed under PREFIX by the
# README's directory of name links.
#   direct        on the reference libraries: the expected results
#   name links    the README's block: the same results, every routine served
#                 by a name link, the sibling libraries found on the path
#   links alone   only the links on the path: the library's directory is the
#                 links' own, where no core library lies, and the process ends
#   cmake -DPROGRAM=<exe> -DPREFIX=<dir> -DREFERENCE=<dirs, ':'-separated>
#         -DREADME=<file> -DWORK=<dir> -P name_links.cmake
include(${CMAKE_CURRENT_LIST_DIR}/common.cmake)
file(REMOVE_RECURSE ${WORK} ${PREFIX}/names)
file(MAKE_DIRECTORY ${WORK})
set(results_only "served [^\n]*\n")

run(${CMAKE_COMMAND} -E env LD_LIBRARY_PATH=${REFERENCE} ${PROGRAM})
string(REGEX REPLACE "${results_only}" "" expected "${out}")
string(FIND "${out}" " by ${PREFIX}/" through)
if(expected STREQUAL "" OR NOT through EQUAL -1)
  message(FATAL_ERROR "direct run:\n${out}")
endif()

# The paths reach the block as quoted variables, so that any path is one word.
readme_block(block "mkdir -p /opt/qnt/names")
string(REPLACE "/opt/qnt" "\"$QNT_PREFIX\"" block "${block}")
string(REPLACE "./program" "\"$QNT_PROGRAM\"" block "${block}")
file(WRITE ${WORK}/names.sh "${block}")
run(${CMAKE_COMMAND} -E env QNT_THREADING_LAYER=sequential QNT_PREFIX=${PREFIX}
    QNT_PROGRAM=${PROGRAM} bash -e ${WORK}/names.sh)
string(REGEX REPLACE "${results_only}" "" results "${out}")
expect("results through the name links" "${results}" "${expected}")
string(REGEX MATCHALL "served [^\n]*\n" served "${out}")
foreach(line ${served})
  string(FIND "${line}" " by ${PREFIX}/names/lib" at)
  if(at EQUAL -1 OR NOT line MATCHES "/lib[a-z0-9]+\\.so\\.3\n$")
    message(FATAL_ERROR "not served through a name link: ${line}")
  endif()
endforeach()

execute_process(COMMAND ${CMAKE_COMMAND} -E env LD_LIBRARY_PATH=${PREFIX}/names
                QNT_THREADING_LAYER=sequential ${PROGRAM} TIMEOUT ${kRunTimeout}
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
expect("status with the links alone" "${status}" "2")
expect("standard output with the links alone" "${out}"
       "ZARVO Ombrix ERROR: ${PREFIX}/names/libqnt_core.so.2: cannot open shared object file: No such file or directory.\nZarvo Ombrix FATAL ERROR: Cannot load libqnt_core.so.2.\n")
expect("standard error with the links alone" "${err}" "")
