# probe_capture: the body shared by every routine of one stand-in library.
#
# Entered by a jump from a generated stand-in routine, with the caller's
# return address on top of the stack and %r11 = the routine's name. Reads:
# rdi, rsi, rdx, rcx, r8, r9, rax, xmm0..xmm7 (whole registers) and the
# WORDS stack words above the return address, none of them written. Builds a
# ProbeRegs and a ProbeResult (probe.h) on its own frame, calls
# probe_record(probe_lib_name, name, &regs, &result) with the stack 16-byte
# aligned, then returns to the caller with rax, rdx, xmm0 and xmm1 loaded
# from the result. Callee-saved registers are untouched.

	.set WORDS, 40          # PROBE_STACK_WORDS
	.set REGS, 0            # ProbeRegs at the bottom of the frame
	.set GPR, REGS + 0
	.set RAX, REGS + 48
	.set XMM, REGS + 56
	.set STK, REGS + 184
	.set RES, STK + 8*WORDS # ProbeResult after it
	.set FRAME, RES + 48    # entered with %rsp = 8 mod 16: FRAME = 8 mod 16
	.set CALLER, FRAME + 8  # the caller's first stack word, from the new %rsp

	.text
	.p2align 4
	.globl probe_capture
	.hidden probe_capture
	.type probe_capture, @function
probe_capture:
	.cfi_startproc
	endbr64
	subq $FRAME, %rsp
	.cfi_adjust_cfa_offset FRAME
	movq %rdi, GPR+0(%rsp)
	movq %rsi, GPR+8(%rsp)
	movq %rdx, GPR+16(%rsp)
	movq %rcx, GPR+24(%rsp)
	movq %r8, GPR+32(%rsp)
	movq %r9, GPR+40(%rsp)
	movq %rax, RAX(%rsp)
	movups %xmm0, XMM+0(%rsp)
	movups %xmm1, XMM+16(%rsp)
	movups %xmm2, XMM+32(%rsp)
	movups %xmm3, XMM+48(%rsp)
	movups %xmm4, XMM+64(%rsp)
	movups %xmm5, XMM+80(%rsp)
	movups %xmm6, XMM+96(%rsp)
	movups %xmm7, XMM+112(%rsp)
	.set i, 0
	.rept WORDS
	movq CALLER+8*i(%rsp), %r10
	movq %r10, STK+8*i(%rsp)
	.set i, i + 1
	.endr
	leaq probe_lib_name(%rip), %rdi
	movq %r11, %rsi
	leaq REGS(%rsp), %rdx
	leaq RES(%rsp), %rcx
	call probe_record@PLT
	movq RES+0(%rsp), %rax
	movq RES+8(%rsp), %rdx
	movups RES+16(%rsp), %xmm0
	movups RES+32(%rsp), %xmm1
	addq $FRAME, %rsp
	.cfi_adjust_cfa_offset -FRAME
	ret
	.cfi_endproc
	.size probe_capture, .-probe_capture

	.section .note.GNU-stack,"",@progbits
	.section .note.gnu.property,"a"
	.p2align 3
	.long 4, 16, 5
	.asciz "GNU"
	.long 0xc0000002, 4, 3
	.p2align 3
