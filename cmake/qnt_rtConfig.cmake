# find_package(qnt_rt 2 CONFIG): the imported target qnt_rt::qnt_rt, with the
# library and its include directory.
include("${CMAKE_CURRENT_LIST_DIR}/qnt_rtTargets.cmake")
