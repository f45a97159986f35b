/* What the stand-in vector-math library hands its error callback; its own
 * layout, shared with the programs that install a callback. */
#ifndef QNT_TESTS_VM_STANDIN_H
#define QNT_TESTS_VM_STANDIN_H

enum { VM_ERRDOM = 1 }; /* status of an argument outside a function's domain */

typedef struct VmErrorContext {
  int code;
  int index;
  double argument;
  char function[32];
} VmErrorContext;
typedef int (*VmErrorCallBack)(VmErrorContext *);

#endif
