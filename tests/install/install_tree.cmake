# Installs the build twice and checks each tree: under PREFIX, a directory
# other than the configured prefix, and under DESTDIR=STAGE for /usr, as a
# package build stages it. The sibling stand-ins are then copied beside the
# library under PREFIX, where the programs built against it find them.
#   cmake -DBUILD=<build dir> -DPREFIX=<dir> -DSTAGE=<dir> -DHEADERS=<dir>
#         -DCONFIG=<build type> -DVERSION=<x.y.z> -DSIBLINGS=<dir> -DPKG_CONFIG=<program>
#         -DWORK=<dir>
#         -P install_tree.cmake
include(${CMAKE_CURRENT_LIST_DIR}/common.cmake)
file(REMOVE_RECURSE ${PREFIX} ${STAGE} ${WORK})
file(MAKE_DIRECTORY ${WORK})

file(STRINGS ${BUILD}/CMakeCache.txt configured REGEX "^CMAKE_INSTALL_PREFIX:")
if(configured MATCHES "^CMAKE_INSTALL_PREFIX:[A-Z]+=(.*)$" AND CMAKE_MATCH_1 STREQUAL PREFIX)
  message(FATAL_ERROR "the test prefix is the configured one: ${configured}")
endif()

string(REGEX MATCH "^[0-9]+" major ${VERSION})
string(TOLOWER ${CONFIG} config)
file(GLOB headers RELATIVE ${HEADERS} ${HEADERS}/*.h)
set(expected lib/libqnt_rt.so lib/libqnt_rt.so.${major} lib/pkgconfig/qnt_rt.pc
    lib/cmake/qnt_rt/qnt_rtConfig.cmake lib/cmake/qnt_rt/qnt_rtConfigVersion.cmake
    lib/cmake/qnt_rt/qnt_rtTargets.cmake lib/cmake/qnt_rt/qnt_rtTargets-${config}.cmake)
foreach(header ${headers})
  list(APPEND expected include/${header})
endforeach()
list(SORT expected)

# check_tree(<prefix> <root>): what the copy for <prefix> holds, found under
# <root>, and what pkg-config reads from it.
function(check_tree prefix root)
  file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE ${root} ${root}/*)
  list(SORT files)
  expect("files under ${root}" "${files}" "${expected}")
  if(IS_SYMLINK ${root}/lib/libqnt_rt.so.${major})
    message(FATAL_ERROR "libqnt_rt.so.${major}: a link, not the library")
  endif()
  file(READ_SYMLINK ${root}/lib/libqnt_rt.so link)
  expect("libqnt_rt.so links to" "${link}" "libqnt_rt.so.${major}")

  set(pkg_config ${CMAKE_COMMAND} -E env PKG_CONFIG_PATH=${root}/lib/pkgconfig ${PKG_CONFIG})
  string(REPLACE " " "\\ " written "${prefix}")  # pkg-config's escape of a blank
  foreach(query "--modversion;${VERSION}" "--variable=prefix;${written}"
          "--variable=libdir;${written}/lib" "--variable=includedir;${written}/include")
    list(GET query 0 option)
    list(GET query 1 value)
    run(${pkg_config} ${option} qnt_rt)
    expect("pkg-config ${option} for ${prefix}" "${out}" "${value}\n")
  endforeach()
endfunction()

run(${CMAKE_COMMAND} --install ${BUILD} --prefix ${PREFIX})
check_tree(${PREFIX} ${PREFIX})
run(${CMAKE_COMMAND} -E env DESTDIR=${STAGE} ${CMAKE_COMMAND} --install ${BUILD} --prefix /usr)
check_tree(/usr ${STAGE}/usr)

file(GLOB siblings ${SIBLINGS}/libqnt_*.so.${major})
if(NOT siblings)
  message(FATAL_ERROR "no sibling stand-ins in ${SIBLINGS}")
endif()
file(COPY ${siblings} DESTINATION ${PREFIX}/lib)
