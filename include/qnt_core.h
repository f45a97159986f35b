/* The dispatch core's exported services.
 *
 * Trampolines reach the lock, the resolvers and the exit path through their
 * exported names; sibling libraries use the rest. Everything here has C
 * linkage and default visibility, so one instance serves the whole process.
 */
#ifndef QNT_CORE_H
#define QNT_CORE_H

#include <stdarg.h>
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>

#ifdef QNT_BUILDING_CORE
#define QNT_API __attribute__((visibility("default")))
#else
#define QNT_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Global resolution lock and resolvers. The resolvers expect the lock held. */
QNT_API void qnt_sdl_lock(void);
QNT_API void qnt_sdl_unlock(void);
QNT_API void *qnt_sdl_load_function(const char *name);
QNT_API void *qnt_sdl_load_sycl_function(const char *name, int device);
QNT_API void *qnt_sdl_load_cdft_function(const char *name);
QNT_API void *qnt_sdl_load_cdft_core_function(const char *name);

/* Threading and interface layer codes: -1 until decided, then fixed. */
QNT_API int QNT_Set_Threading_Layer(int code);
QNT_API int qnt_set_threading_layer(const int *code);
QNT_API int qnt_set_threading_layer_(const int *code);
QNT_API int QNT_Set_Interface_Layer(int code);
QNT_API int qnt_set_interface_layer(const int *code);
QNT_API int qnt_set_interface_layer_(const int *code);
QNT_API int qnt_determine_interface_layer(void);
QNT_API int qnt_sdl_get_threading_layer(void);

/* Exit path: ends the process unless an installed exit hook returns. */
QNT_API void qnt_serv_iface_exit(int status);

/* Catalog messages. A stream flag of exactly 1 selects standard error. */
QNT_API int qnt_serv_print(int to_stderr, int number, int count, ...);
QNT_API const char *qnt_serv_get_msg(int number, int count, ...);
QNT_API void qnt_serv_format_print(int to_stderr, const char *format, int count, ...);
QNT_API void qnt_serv_file_format_print(FILE *stream, const char *format, int count, ...);

/* Guarded environment reader and the static C library probe. */
QNT_API int qnt_serv_get_envmode_variable(void);
QNT_API void qnt_serv_set_envmode_variable(int mode);
QNT_API int qnt_serv_getenv(const char *name, char *buffer, int size);
QNT_API int qnt_serv_libc_is_static(void);

/* Bounds-checked primitives: 0 or a positive code; see bounded.cpp. */
typedef void (*qnt_constraint_handler_t)(const char *message, void *ptr, int error);
QNT_API size_t qnt_serv_strnlen_s(const char *s, size_t dmax);
QNT_API int qnt_serv_strncpy_s(char *dest, size_t dmax, const char *src, size_t slen);
QNT_API int qnt_serv_strncat_s(char *dest, size_t dmax, const char *src, size_t slen);
QNT_API int qnt_serv_memcpy_s(void *dest, size_t dmax, const void *src, size_t smax);
QNT_API void qnt_serv_mem_prim_set(void *dest, uint32_t len, int value);
QNT_API void qnt_serv_mem_prim_move(void *dest, const void *src, uint32_t len);
QNT_API qnt_constraint_handler_t qnt_serv_set_str_constraint_handler_s(qnt_constraint_handler_t handler);
QNT_API qnt_constraint_handler_t qnt_serv_set_mem_constraint_handler_s(qnt_constraint_handler_t handler);
QNT_API void qnt_serv_invoke_safe_str_constraint_handler(const char *message, void *ptr, int error);
QNT_API void qnt_serv_invoke_safe_mem_constraint_handler(const char *message, void *ptr, int error);
QNT_API void qnt_serv_ignore_handler_s(const char *message, void *ptr, int error);

/* Formatting and stream wrappers. */
QNT_API FILE *qnt_serv_fopen(const char *path, const char *mode);
QNT_API int qnt_serv_fclose(FILE *stream);
QNT_API int qnt_serv_printf_s(const char *format, ...);
QNT_API int qnt_serv_fprintf_stdout_s(const char *format, ...);
QNT_API int qnt_serv_fprintf_stderr_s(const char *format, ...);
QNT_API int qnt_serv_vfprintf_s(FILE *stream, const char *format, va_list args);
QNT_API int qnt_serv_vfprintf_stdout_s(const char *format, va_list args);
QNT_API int qnt_serv_vfprintf_stderr_s(const char *format, va_list args);
QNT_API int qnt_serv_fprintf_s(FILE *stream, const char *format, ...);
QNT_API int qnt_serv_vsprintf_s(char *dest, size_t dmax, const char *format, va_list args);
QNT_API int qnt_serv_sprintf_s(char *dest, size_t dmax, const char *format, ...);
QNT_API int qnt_serv_vsnprintf_s(char *dest, size_t dmax, size_t count, const char *format,
                                 va_list args);
QNT_API int qnt_serv_snprintf_s(char *dest, size_t dmax, size_t count, const char *format, ...);
QNT_API char *qnt_serv_sprintf_char_s(char *dest, size_t *room, const char *format, ...);
QNT_API int qnt_serv_sscanf_s(const char *text, const char *format, ...);
QNT_API int qnt_serv_fscanf_s(FILE *stream, const char *format, ...);

/* Allocator hooks, initialised to the C library's allocator; never read here. */
QNT_API extern void *(*i_malloc)(size_t size);
QNT_API extern void *(*i_calloc)(size_t count, size_t size);
QNT_API extern void *(*i_realloc)(void *block, size_t size);
QNT_API extern void (*i_free)(void *block);

#ifdef __cplusplus
}
#endif

#endif
