/* The zero-length record that ends the library's unwind table (.eh_frame),
   as it ends every linked object's: a tool that registers the frames, or
   walks them, stops there. Elsewhere it comes from the C start files, which
   this library is linked without; the linker keeps input order within the
   section, so this object is linked after all others. cet.h marks the
   object IBT and SHSTK compatible, as the rest of the library is. */
#include <cet.h>

	.section .eh_frame,"a",@unwind
	.p2align 2
	.long 0

	.section .note.GNU-stack,"",@progbits
