# void qnt_harness_call(void *fn, const HarnessIn *in, HarnessOut *out)
#
# Calls fn with rdi..r9, rax and xmm0..xmm7 (whole registers) loaded from
# *in, WORDS outgoing stack words copied from in->stack (stack[0] at the lowest
# address, so the callee reads it as its first stack argument), the stack
# 16-byte aligned at the call, and rbx, rbp, r12..r15 holding the sentinels
# of harness.h, and the 512 bytes below the stack pointer poisoned.
# Afterwards stores rax, rdx, xmm0, xmm1, the outgoing words as the callee
# left them, the six callee-saved registers and whether rsp
# came back unchanged into *out, then restores the caller's registers.

	.set WORDS, 40          # HARNESS_STACK_WORDS
	.set IN_GPR, 0          # HarnessIn
	.set IN_RAX, 48
	.set IN_XMM, 56
	.set IN_STK, 184
	.set OUT_RAX, 0         # HarnessOut
	.set OUT_RDX, 8
	.set OUT_XMM0, 16
	.set OUT_XMM1, 32
	.set OUT_STK, 48
	.set OUT_CALLEE, OUT_STK + 8*WORDS
	.set OUT_RSP_OK, OUT_CALLEE + 48
	.set ARGS, 0            # frame: the outgoing stack words,
	.set SAVED_OUT, 8*WORDS # the out pointer,
	.set SAVED_RSP, SAVED_OUT + 8  # rsp at the call,
	.set FRAME, SAVED_OUT + 24     # 8 mod 16 after six pushes and the return address

	.text
	.p2align 4
	.globl qnt_harness_call
	.type qnt_harness_call, @function
qnt_harness_call:
	.cfi_startproc
	endbr64
	pushq %rbp
	.cfi_adjust_cfa_offset 8
	.cfi_rel_offset %rbp, 0
	pushq %rbx
	.cfi_adjust_cfa_offset 8
	.cfi_rel_offset %rbx, 0
	pushq %r12
	.cfi_adjust_cfa_offset 8
	.cfi_rel_offset %r12, 0
	pushq %r13
	.cfi_adjust_cfa_offset 8
	.cfi_rel_offset %r13, 0
	pushq %r14
	.cfi_adjust_cfa_offset 8
	.cfi_rel_offset %r14, 0
	pushq %r15
	.cfi_adjust_cfa_offset 8
	.cfi_rel_offset %r15, 0
	subq $FRAME, %rsp
	.cfi_adjust_cfa_offset FRAME

	movq %rdx, SAVED_OUT(%rsp)
	movq %rsp, SAVED_RSP(%rsp)
	movq %rdi, %r11
	movq %rsi, %r10
	.set i, 0
	.rept WORDS
	movq IN_STK+8*i(%r10), %rax
	movq %rax, ARGS+8*i(%rsp)
	.set i, i + 1
	.endr
	# Poison the 512 bytes below the stack pointer, where the callee builds
	# its own frame and outgoing arguments: a value written there only in
	# part then shows its stale upper half.
	movabsq $0xDEADBEEFDEADBEEF, %rax
	subq $512, %rsp
	.set i, 0
	.rept 64
	movq %rax, 8*i(%rsp)
	.set i, i + 1
	.endr
	addq $512, %rsp
	movups IN_XMM+0(%r10), %xmm0
	movups IN_XMM+16(%r10), %xmm1
	movups IN_XMM+32(%r10), %xmm2
	movups IN_XMM+48(%r10), %xmm3
	movups IN_XMM+64(%r10), %xmm4
	movups IN_XMM+80(%r10), %xmm5
	movups IN_XMM+96(%r10), %xmm6
	movups IN_XMM+112(%r10), %xmm7
	movabsq $0xB0B0B0B0CAFE0001, %rbx
	movabsq $0xB0B0B0B0CAFE0002, %rbp
	movabsq $0xB0B0B0B0CAFE0003, %r12
	movabsq $0xB0B0B0B0CAFE0004, %r13
	movabsq $0xB0B0B0B0CAFE0005, %r14
	movabsq $0xB0B0B0B0CAFE0006, %r15
	movq IN_GPR+0(%r10), %rdi
	movq IN_GPR+8(%r10), %rsi
	movq IN_GPR+16(%r10), %rdx
	movq IN_GPR+24(%r10), %rcx
	movq IN_GPR+32(%r10), %r8
	movq IN_GPR+40(%r10), %r9
	movq IN_RAX(%r10), %rax
	call *%r11

	movq SAVED_OUT(%rsp), %r10
	movq %rax, OUT_RAX(%r10)
	movq %rdx, OUT_RDX(%r10)
	movups %xmm0, OUT_XMM0(%r10)
	movups %xmm1, OUT_XMM1(%r10)
	.set i, 0
	.rept WORDS
	movq ARGS+8*i(%rsp), %rax
	movq %rax, OUT_STK+8*i(%r10)
	.set i, i + 1
	.endr
	movq %rbx, OUT_CALLEE+0(%r10)
	movq %rbp, OUT_CALLEE+8(%r10)
	movq %r12, OUT_CALLEE+16(%r10)
	movq %r13, OUT_CALLEE+24(%r10)
	movq %r14, OUT_CALLEE+32(%r10)
	movq %r15, OUT_CALLEE+40(%r10)
	xorl %eax, %eax
	cmpq SAVED_RSP(%rsp), %rsp
	sete %al
	movq %rax, OUT_RSP_OK(%r10)

	addq $FRAME, %rsp
	.cfi_adjust_cfa_offset -FRAME
	popq %r15
	.cfi_adjust_cfa_offset -8
	.cfi_restore %r15
	popq %r14
	.cfi_adjust_cfa_offset -8
	.cfi_restore %r14
	popq %r13
	.cfi_adjust_cfa_offset -8
	.cfi_restore %r13
	popq %r12
	.cfi_adjust_cfa_offset -8
	.cfi_restore %r12
	popq %rbx
	.cfi_adjust_cfa_offset -8
	.cfi_restore %rbx
	popq %rbp
	.cfi_adjust_cfa_offset -8
	.cfi_restore %rbp
	ret
	.cfi_endproc
	.size qnt_harness_call, .-qnt_harness_call

	.section .note.GNU-stack,"",@progbits
	.section .note.gnu.property,"a"
	.p2align 3
	.long 4, 16, 5
	.asciz "GNU"
	.long 0xc0000002, 4, 3
	.p2align 3
