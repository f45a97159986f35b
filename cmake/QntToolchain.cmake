# What the build asks of the compilers beyond compiling: an assembler that can
# place the generated entries, and debug information the machine's tools read.

# Each generated entry is preceded by padding whose size depends on the length
# of the fast path that follows it, jumps relaxed (qnt_place in gen/emit.cpp).
# GNU as sizes such padding and the code after it together until both settle;
# Clang's integrated assembler sizes each fragment once, in order, and refuses
# it. With Clang the assembly therefore goes to GNU as, which also makes the
# entries of both builds the same bytes. C and C++ are unaffected.
set(QNT_ASM_OPTIONS)
if(CMAKE_ASM_COMPILER_ID STREQUAL "Clang")
  set(QNT_ASM_OPTIONS -fno-integrated-as)
endif()
add_compile_options("$<$<COMPILE_LANGUAGE:ASM>:${QNT_ASM_OPTIONS}>")

# Clang writes DWARF 5 with index forms (strx, addrx, rnglistx) that the
# valgrind of current stable distributions cannot read; it then gives up on
# the object and every memory check of it fails. DWARF 4 is read everywhere.
# Only the default changes: an explicit -gdwarf-N in the flags still decides.
add_compile_options($<$<COMPILE_LANG_AND_ID:C,Clang>:-fdebug-default-version=4>
                    $<$<COMPILE_LANG_AND_ID:CXX,Clang>:-fdebug-default-version=4>)

# The assembler must place an entry the way the generator asks, proved at
# configure time on a small entry, so that a missing or unfit assembler is one
# clear message instead of thousands of assembler lines.
function(qnt_check_assembler)
  set(dir ${CMAKE_BINARY_DIR}/CMakeFiles/qnt_assembler_check)
  file(WRITE ${dir}/placed.S [[
	.text
	.p2align 5
.Lstart:
	.skip 20, 0x90
	.skip ((((. - .Lstart) & 31) + (.Lend - .Lpath) > 31) * (32 - ((. - .Lstart) & 31))), 0xcc
.Lpath:
	movq slot(%rip), %rax
	testq %rax, %rax
	je .Lslow
	jmp *%rax
.Lend:
.Lslow:
	ret
	.bss
slot:
	.zero 8
]])
  set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)
  try_compile(placed ${dir}/build SOURCES ${dir}/placed.S
    COMPILE_DEFINITIONS ${QNT_ASM_OPTIONS} OUTPUT_VARIABLE output)
  if(NOT placed)
    string(REGEX MATCHALL "[^\n]*(error|rror:)[^\n]*" errors "${output}")
    list(JOIN errors "\n" errors)
    message(FATAL_ERROR "The assembler cannot place the generated entries: their padding "
      "depends on the length of the code after it, which only GNU as (binutils) settles. "
      "Install binutils (apt-get install binutils); with Clang the build hands assembly to "
      "GNU as through -fno-integrated-as.\n${errors}")
  endif()
endfunction()

qnt_check_assembler()
