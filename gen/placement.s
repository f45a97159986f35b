/* The start of every generated assembly file. The configure step assembles
   this same text in its probe of the assembler, so what the probe proves is
   what the generated files ask for.

   The text starts a 32-byte block, so that offsets from .Ltext_start are
   addresses modulo 32 wherever the linker puts the file. qnt_place START, END
   pads with int3 up to the next block when the path START..END, 32 bytes or
   fewer, would cross the block's end or end on its last byte; the assembler
   settles the path's length (its jumps relaxed) and the padding together.
   The conditions are joined with &&, which gives 1 when they hold: GNU as
   gives a comparison alone the value -1. */
	.macro qnt_place start, end
	.skip ((((. - .Ltext_start) & 31) > 0) && (((. - .Ltext_start) & 31) + (\end - \start) > 31) && ((\end - \start) < 33)) * (32 - ((. - .Ltext_start) & 31)), 0xcc
	.endm
	.text
	.p2align 5
.Ltext_start:
