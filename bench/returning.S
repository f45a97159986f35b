# The body every routine of the offsets benchmark's core jumps to: it
# returns at once, so that a call measures the dispatch alone.
	.text
	.p2align 4
	.globl probe_capture
	.hidden probe_capture
	.type probe_capture, @function
probe_capture:
	.cfi_startproc
	ret
	.cfi_endproc
	.size probe_capture, .-probe_capture
	.section .note.GNU-stack,"",@progbits
