// The FFT family's variadic entry points as a C caller declares them (no
// published header declares them here).
#ifndef QNT_TESTS_FFT_ENTRIES_H
#define QNT_TESTS_FFT_ENTRIES_H

extern "C" {
// A C caller declares these as variadic, so on x86-64 System V a double in the variadic part, such
// as the 1.5 passed to DftiSetValue, travels in a vector register, with AL holding the count of
// vector registers used.
long DftiCreateDescriptor(void **, int, int, long, ...);
long DftiCreateDescriptor_d_1d(void **, int, ...);
long DftiCreateDescriptor_s_1d(void **, int, ...);
long DftiCreateDescriptor_d_md(void **, int, long, ...);
long DftiCreateDescriptor_s_md(void **, int, long, ...);
long DftiSetValue(void *, int, ...);
long DftiGetValue(void *, int, ...);
long DftiComputeForward(void *, void *, ...);
long DftiComputeBackward(void *, void *, ...);
// The offload forms share the host form's fixed part; the ending tests pass one further pointer
// through the variadic part.
long qnt_DftiComputeForward_omp_offload(void *, void *, ...);
long qnt_DftiComputeBackward_omp_offload(void *, void *, ...);
// The leading long is the communicator that the ending tests pass as 5, before the host form's
// fixed parameters.
long DftiCreateDescriptorDM(long, void **, int, int, long, ...);
long DftiComputeForwardDM(void *, void *, ...);
long DftiComputeBackwardDM(void *, void *, ...);
long DftiSetValueDM(void *, int, ...);
long DftiGetValueDM(void *, int, ...);
// The lower-case trailing-underscore and upper-case spellings keep the same C prototype as
// DftiGetValueDM and DftiComputeForwardDM.
long dftigetvaluedm_(void *, int, ...);
long DFTIGETVALUEDM(void *, int, ...);
long DFTICOMPUTEFORWARDDM_(void *, void *, ...);
}

#endif
