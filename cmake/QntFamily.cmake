# qnt_family_sources(<name> <table> <trampolines> <names> <out-var>)
# Turns a table into assembly at build time; the counts are the family's
# stated totals, and the generator refuses a table that disagrees.
set(QNT_TRAMPOLINES_PER_CHUNK 1500)

function(qnt_family_sources name table trampolines names out_var)
  math(EXPR chunks "(${trampolines} + ${QNT_TRAMPOLINES_PER_CHUNK} - 1) / ${QNT_TRAMPOLINES_PER_CHUNK}")
  set(dir ${CMAKE_BINARY_DIR}/generated)
  math(EXPR last "${chunks} - 1")
  set(sources)
  foreach(k RANGE ${last})
    list(APPEND sources ${dir}/${name}_${k}.S)
  endforeach()
  add_custom_command(
    OUTPUT ${sources} ${dir}/${name}.names
    COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
    COMMAND qnt_gen trampolines --family ${name} --table ${table}
            --trampolines ${trampolines} --names ${names} --chunks ${chunks} --out ${dir}
    DEPENDS qnt_gen ${table}
    COMMENT "Generating ${name} trampolines")
  set(${out_var} ${sources} PARENT_SCOPE)
endfunction()

# qnt_add_family(<name> TRAMPOLINES <n> NAMES <m>)
# Adds the trampolines of tables/<name>.tsv to the library.
function(qnt_add_family name)
  cmake_parse_arguments(F "" "TRAMPOLINES;NAMES" "" ${ARGN})
  set(table ${CMAKE_SOURCE_DIR}/tables/${name}.tsv)
  qnt_family_sources(${name} ${table} ${F_TRAMPOLINES} ${F_NAMES} sources)
  add_library(qnt_family_${name} OBJECT ${sources})
  set_property(GLOBAL APPEND PROPERTY QNT_FAMILY_OBJECTS $<TARGET_OBJECTS:qnt_family_${name}>)
  set_property(GLOBAL APPEND PROPERTY QNT_FAMILY_TABLES ${table})
  set_property(GLOBAL APPEND PROPERTY QNT_FAMILY_TOTALS "${name}:${F_TRAMPOLINES}:${F_NAMES}")
endfunction()

# qnt_generate(<mode> <input> <output>...): a generator run on one table,
# writing the outputs named, in the order the mode takes them.
function(qnt_generate mode input)
  add_custom_command(OUTPUT ${ARGN}
    COMMAND qnt_gen ${mode} ${input} ${ARGN}
    DEPENDS qnt_gen ${input}
    COMMENT "Generating the ${mode} sources"
    VERBATIM)
endfunction()

# `cmake -DQNT_DUMP=<name> build && cmake --build build --target dump` prints
# the assembly that exported name becomes.
set(QNT_DUMP "qnt_calloc_" CACHE STRING "exported name shown by the dump target")
