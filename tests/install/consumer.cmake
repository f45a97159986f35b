# Builds app.c against the copy installed under PREFIX in one of the ways a
# user has, and runs it on the sibling stand-ins beside that copy.
#   readme      the README's compile line after its install command
#   pkg-config  the flags pkg-config gives for the installed qnt_rt.pc, and
#               the README's line that builds with them
#   cmake-pkg-config  a project reading qnt_rt.pc through CMake's module
#   cmake       a project using find_package and the imported target; and
#               the versions the installed package accepts and refuses
#   cmake -DWAY=<way> -DPREFIX=<dir> -DSOURCE=<this directory> -DREADME=<file>
#         -DCC=<C compiler> -DPKG_CONFIG=<program> -DWORK=<dir> -P consumer.cmake
include(${CMAKE_CURRENT_LIST_DIR}/common.cmake)
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
set(app ${SOURCE}/app.c)

if(WAY STREQUAL "readme")
  readme_block(block "cmake --install build --prefix /opt/qnt")
  if(NOT block MATCHES "\n(cc [^\n]+)\n$")
    message(FATAL_ERROR "README: no compile line after the install command")
  endif()
  # Split as the shell splits the line, then the paths put in, whatever they hold.
  separate_arguments(words UNIX_COMMAND "${CMAKE_MATCH_1}")
  set(compile)
  foreach(word IN LISTS words)
    string(REPLACE "/opt/qnt" "${PREFIX}" word "${word}")
    string(REPLACE "app.c" "${app}" word "${word}")
    list(APPEND compile "${word}")
  endforeach()
  run(${compile})
  set(program ${WORK}/a.out)
elseif(WAY STREQUAL "pkg-config")
  run(${CMAKE_COMMAND} -E env PKG_CONFIG_PATH=${PREFIX}/lib/pkgconfig
      ${PKG_CONFIG} --cflags --libs qnt_rt)
  string(STRIP "${out}" flags)
  string(REPLACE " " "\\ " written "${PREFIX}")  # a blank in a path comes escaped
  expect("pkg-config --cflags --libs" "${flags}" "-I${written}/include -L${written}/lib -lqnt_rt")
  # The README's line for any prefix, run by the shell as written, on a copy
  # of the program beside it.
  readme_block(block "eval \"cc app.c $(pkg-config --cflags --libs qnt_rt)\"")
  file(COPY ${app} DESTINATION ${WORK})
  run(${CMAKE_COMMAND} -E env PKG_CONFIG_PATH=${PREFIX}/lib/pkgconfig sh -c "${block}")
  set(program ${WORK}/a.out)
elseif(WAY STREQUAL "cmake-pkg-config")
  run(${CMAKE_COMMAND} -E env PKG_CONFIG_PATH=${PREFIX}/lib/pkgconfig
      ${CMAKE_COMMAND} -DCMAKE_C_COMPILER=${CC} -DPKG_CONFIG_EXECUTABLE=${PKG_CONFIG}
      -S ${SOURCE}/pkg_consumer -B ${WORK}/pkg_consumer)
  run(${CMAKE_COMMAND} --build ${WORK}/pkg_consumer)
  set(program ${WORK}/pkg_consumer/app)
elseif(WAY STREQUAL "cmake")
  set(configure ${CMAKE_COMMAND} -DCMAKE_PREFIX_PATH=${PREFIX} -DCMAKE_C_COMPILER=${CC}
      -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF)
  run(${configure} -S ${SOURCE}/versions -B ${WORK}/versions)
  run(${configure} -S ${SOURCE}/consumer -B ${WORK}/consumer)
  file(STRINGS ${WORK}/consumer/CMakeCache.txt found REGEX "^qnt_rt_DIR:")
  expect("package found" "${found}" "qnt_rt_DIR:PATH=${PREFIX}/lib/cmake/qnt_rt")
  run(${CMAKE_COMMAND} --build ${WORK}/consumer)
  set(program ${WORK}/consumer/app)
else()
  message(FATAL_ERROR "unknown way '${WAY}'")
endif()

run(${CMAKE_COMMAND} -E env LD_LIBRARY_PATH=${PREFIX}/lib ${program})
expect("${WAY} program's output" "${out}"
       "${PREFIX}/lib/libqnt_rt.so.2\nddot 32\ndgesv 0 1 2\nexample core 1.0\n")
