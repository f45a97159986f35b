# What the build asks of the compilers beyond compiling: an assembler that can
# place the generated entries, and debug information the machine's tools read.

# Each generated entry is preceded by padding whose size depends on the length
# of the fast path that follows it, jumps relaxed (qnt_place in
# gen/placement.s). GNU as sizes such padding and the code after it together
# until both settle; Clang's integrated assembler sizes each fragment once, in
# order, and refuses it. With Clang the assembly therefore goes to GNU as,
# which also makes the entries of both builds the same bytes. C and C++ are
# unaffected. Assembler warnings are errors, as compiler warnings are: GNU as
# answers padding of a negative size, say, with a warning and no padding.
set(QNT_ASM_OPTIONS -Wa,--fatal-warnings)
if(CMAKE_ASM_COMPILER_ID STREQUAL "Clang")
  list(APPEND QNT_ASM_OPTIONS -fno-integrated-as)
endif()
add_compile_options("$<$<COMPILE_LANGUAGE:ASM>:${QNT_ASM_OPTIONS}>")

# Clang writes DWARF 5 with index forms (strx, addrx, rnglistx) that the
# valgrind of current stable distributions cannot read; it then gives up on
# the object and every memory check of it fails. DWARF 4 is read everywhere.
# Only the default changes: an explicit -gdwarf-N in the flags still decides.
add_compile_options($<$<COMPILE_LANG_AND_ID:C,Clang>:-fdebug-default-version=4>
                    $<$<COMPILE_LANG_AND_ID:CXX,Clang>:-fdebug-default-version=4>)

# The text every generated file starts with; a change to it configures anew,
# so the probe below runs on what the generator will write.
set(QNT_PLACEMENT_SOURCE ${CMAKE_CURRENT_LIST_DIR}/../gen/placement.s)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${QNT_PLACEMENT_SOURCE})

# The assembler must place entries the way the generator asks. Proved at
# configure time on two small entries that use the generator's own placement
# text, so that a missing or unfit assembler is one clear message instead of
# thousands of assembler lines, or a library whose fast paths cross their
# blocks.
function(qnt_check_assembler)
  set(dir ${CMAKE_BINARY_DIR}/CMakeFiles/qnt_assembler_check)
  file(READ ${QNT_PLACEMENT_SOURCE} placement)
  file(WRITE ${dir}/placed.S "${placement}" [[
/* Two entries shaped as the generated ones, each with an 18-byte fast path
   whose conditional jump the assembler relaxes: one that would end on its
   block's last byte and must start the next block, and one that ends a byte
   earlier and must stay where it is. */
	.macro probe_entry name
	qnt_place \name, .L\name\()_end
\name:
	endbr64
	movq slot(%rip), %rax
	testq %rax, %rax
	jz 1f
	jmp *%rax
.L\name\()_end:
1:
	ret
	.endm

	.skip 14, 0x90
	probe_entry moved
	.p2align 5
	.skip 13, 0x90
	probe_entry stays

/* Where each must be. A check writes one byte when it holds; when it fails
   it asks for -1 bytes (a true comparison is -1), which the assembler warns
   of and ignores, and warnings are errors here. One byte, not none: a .skip
   of 0 is warned of too when its size is known at once. */
	.skip 1 + 2 * ((moved - .Ltext_start) != 32), 0
	.skip 1 + 2 * ((stays - .Ltext_start) != (64 + 13)), 0

	.bss
slot:
	.zero 8
]])
  set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)
  try_compile(QNT_ASSEMBLER_PLACES ${dir}/build SOURCES ${dir}/placed.S
    COMPILE_DEFINITIONS ${QNT_ASM_OPTIONS} OUTPUT_VARIABLE output)
  if(NOT QNT_ASSEMBLER_PLACES)
    string(REGEX MATCHALL "[^\n]*([Ee]rror|[Ww]arning):[^\n]*" diagnostics "${output}")
    list(JOIN diagnostics "\n" diagnostics)
    message(FATAL_ERROR "The assembler cannot place the generated entries: their padding "
      "depends on the length of the code after it, which only GNU as (binutils) settles. "
      "Install binutils (apt-get install binutils); with Clang the build hands assembly to "
      "GNU as through -fno-integrated-as. The probe: ${dir}/placed.S\n${diagnostics}")
  endif()
endfunction()

qnt_check_assembler()
