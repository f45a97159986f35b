# Installs the build under a fresh prefix, checks what lies there, and builds
# and runs a program against that copy with the README's own commands.
#   cmake -DBUILD=<build dir> -DPREFIX=<prefix> -DREADME=<README.md>
#         -DAPP=<app.c> -DWORK=<scratch dir> -P installed_copy.cmake
file(REMOVE_RECURSE ${PREFIX} ${WORK})
file(MAKE_DIRECTORY ${WORK})

function(run)
  execute_process(COMMAND ${ARGN} WORKING_DIRECTORY ${WORK} RESULT_VARIABLE rc
                  OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${ARGN}: ${rc}\n${out}${err}")
  endif()
  set(out "${out}" PARENT_SCOPE)
endfunction()

# The README's two lines: the install command and the compile line after it.
file(READ ${README} readme)
if(NOT readme MATCHES "\n    cmake --install build --prefix ([^\n ]+)\n    (cc [^\n]+)\n")
  message(FATAL_ERROR "README: no install command followed by a compile line")
endif()
set(readme_prefix ${CMAKE_MATCH_1})
set(compile ${CMAKE_MATCH_2})

run(${CMAKE_COMMAND} --install ${BUILD} --prefix ${PREFIX})

set(lib ${PREFIX}/lib/libqnt_rt.so.2)
if(NOT EXISTS ${lib} OR IS_SYMLINK ${lib})
  message(FATAL_ERROR "${lib}: not installed as a file")
endif()
file(READ_SYMLINK ${PREFIX}/lib/libqnt_rt.so link)
if(NOT link STREQUAL "libqnt_rt.so.2")
  message(FATAL_ERROR "libqnt_rt.so links to '${link}', not to libqnt_rt.so.2")
endif()
foreach(header qnt_core.h qnt_service.h)
  if(NOT EXISTS ${PREFIX}/include/${header})
    message(FATAL_ERROR "${header}: not installed")
  endif()
endforeach()

string(REPLACE "${readme_prefix}" "${PREFIX}" compile "${compile}")
string(REPLACE "app.c" "${APP}" compile "${compile}")
separate_arguments(compile UNIX_COMMAND "${compile}")
run(${compile})
run(${CMAKE_COMMAND} -E env LD_LIBRARY_PATH=${PREFIX}/lib ${WORK}/a.out)
if(NOT out STREQUAL "${lib}\n")
  message(FATAL_ERROR "served by '${out}', not by ${lib}")
endif()
