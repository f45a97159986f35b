# `cmake --install build [--prefix DIR]`: the library with its soname link in
# the library directory (lib/<multiarch> when configured for /usr), the public
# headers, a pkg-config file and a CMake package exporting qnt_rt::qnt_rt.
install(TARGETS qnt_rt EXPORT qnt_rt_targets LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(DIRECTORY include/ DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})

# The CMake package finds its files relative to its own directory, so the
# installed tree can be moved or installed under any prefix.
include(CMakePackageConfigHelpers)
set(package_dir ${CMAKE_INSTALL_LIBDIR}/cmake/qnt_rt)
install(EXPORT qnt_rt_targets NAMESPACE qnt_rt:: FILE qnt_rtTargets.cmake
  DESTINATION ${package_dir})
write_basic_package_version_file(${CMAKE_BINARY_DIR}/qnt_rtConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/qnt_rtConfig.cmake
  ${CMAKE_BINARY_DIR}/qnt_rtConfigVersion.cmake DESTINATION ${package_dir})

# The pkg-config file is written when the library is installed, from the
# prefix in force then (`--prefix` included), so its paths are absolute and
# right wherever the copy lands; a DESTDIR stage keeps the final prefix.
install(CODE "
  set(QNT_PC_TEMPLATE [[${CMAKE_CURRENT_LIST_DIR}/qnt_rt.pc.in]])
  set(QNT_PC_STAGE [[${CMAKE_BINARY_DIR}/pkgconfig]])
  set(QNT_LIBDIR [[${CMAKE_INSTALL_LIBDIR}]])
  set(QNT_INCLUDEDIR [[${CMAKE_INSTALL_INCLUDEDIR}]])
  set(QNT_VERSION [[${PROJECT_VERSION}]])
  include([[${CMAKE_CURRENT_LIST_DIR}/QntPkgConfig.cmake]])")
