# Runs at install time: writes qnt_rt.pc for CMAKE_INSTALL_PREFIX as it is
# now and installs it into <libdir>/pkgconfig. Directories given relative
# to the prefix stay relative to ${prefix} in the file. A blank in a path
# is written escaped, as pkg-config reads it: the flags it prints then keep
# the path one word for a build tool that splits them.
#   QNT_PC_TEMPLATE, QNT_PC_STAGE, QNT_LIBDIR, QNT_INCLUDEDIR, QNT_VERSION
set(full_prefix "${CMAKE_INSTALL_PREFIX}")
string(REPLACE " " "\\ " prefix "${full_prefix}")
foreach(dir LIBDIR INCLUDEDIR)
  if(IS_ABSOLUTE "${QNT_${dir}}")
    string(REPLACE " " "\\ " pc_${dir} "${QNT_${dir}}")
    set(full_${dir} "${QNT_${dir}}")
  else()
    set(pc_${dir} "\${prefix}/${QNT_${dir}}")
    set(full_${dir} "${full_prefix}/${QNT_${dir}}")
  endif()
endforeach()
configure_file("${QNT_PC_TEMPLATE}" "${QNT_PC_STAGE}/qnt_rt.pc" @ONLY)
file(INSTALL "${QNT_PC_STAGE}/qnt_rt.pc" DESTINATION "${full_LIBDIR}/pkgconfig")
