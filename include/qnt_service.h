/* The service interface as seen from C: memory, threads, reproducibility,
 * verbose mode, versions, timers, callbacks and the layer and exit controls.
 * Fortran programs call the upper-case or lower-case names with a trailing
 * underscore, passing every argument by reference. */
#ifndef QNT_SERVICE_H
#define QNT_SERVICE_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Memory */
void *QNT_malloc(size_t size, int alignment);
void *QNT_calloc(size_t count, size_t size, int alignment);
void *QNT_realloc(void *block, size_t size);
void QNT_free(void *block);
int QNT_Free_Buffers(void);
void QNT_Thread_Free_Buffers(void);
int QNT_Disable_Fast_MM(void);
long long QNT_Mem_Stat(int *blocks);
long long QNT_Peak_Mem_Usage(int mode);
long long QNT_Set_Memory_Limit(int type, size_t limit);

/* Threads */
int QNT_Get_Max_Threads(void);
void QNT_Set_Num_Threads(int n);
int QNT_Set_Num_Threads_Local(int n);
int QNT_Domain_Get_Max_Threads(int domain);
void QNT_Domain_Set_Num_Threads(int n, int domain);
int QNT_Get_Dynamic(void);
void QNT_Set_Dynamic(int on);
int QNT_Get_Num_Stripes(void);
void QNT_Set_Num_Stripes(int n);

/* Reproducibility, instruction sets, environment, verbose mode */
int QNT_CBWR_Get(int what);
int QNT_CBWR_Set(int setting);
int QNT_CBWR_Get_Auto_Branch(void);
int QNT_Enable_Instructions(int isa);
int QNT_Set_Env_Mode(int mode);
int QNT_Verbose(int mode);
int QNT_Verbose_Output_File(const char *file);
int QNT_Set_mpi(int vendor, const char *custom_library);

/* Versions and timers */
void QNT_Get_Version(void *version);
void QNT_Get_Version_String(char *buffer, int length);
void QNT_Get_Cpu_Clocks(unsigned long long *clocks);
double QNT_Get_Cpu_Frequency(void);
double QNT_Get_Max_Cpu_Frequency(void);
double QNT_Get_Clocks_Frequency(void);
double dsecnd_(void);
double second_(void);
void QNT_Finalize(void);

/* Fortran character comparison: the two hidden lengths are passed on. */
int lsame_(const char *a, const char *b, int length_a, int length_b);

/* Callbacks */
void xerbla_(const char *routine, const int *info, int length);
void *QNT_Set_Xerbla(void *handler);
void *QNT_Set_Progress(void *handler);

/* Layer selection: call before any other entry point; returns the code in
 * force. Threading: 0 OpenMP, 1 sequential, 3 GNU OpenMP, 4 task-parallel.
 * Interface: bit 0 64-bit integers, bit 1 GNU Fortran conventions. */
int QNT_Set_Threading_Layer(int code);
int QNT_Set_Interface_Layer(int code);
int qnt_sdl_get_threading_layer(void);

/* A hook called with the status instead of ending the process when a
 * library or routine cannot be found; null restores exit(). */
void QNT_Set_Exit_Handler(void (*hook)(int status));

#ifdef __cplusplus
}
#endif

#endif
