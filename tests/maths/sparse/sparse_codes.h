/* The values the sparse stand-in core and the programs that call it agree
 * on: operation codes, the matrix descriptor record and status values. The
 * library passes all of them on without looking at them. */
#ifndef QNT_TESTS_SPARSE_CODES_H
#define QNT_TESTS_SPARSE_CODES_H

enum {
  SP_NON_TRANSPOSE = 10,
  SP_TRANSPOSE = 11,
  SP_GENERAL = 20,
  SP_TRIANGULAR = 23,
  SP_LOWER = 40,
  SP_UPPER = 41,
  SP_NON_UNIT = 50,
  SP_UNIT = 51,
  SP_SUCCESS = 0,
  SP_ALLOC_FAILED = 2,
  SP_INVALID_VALUE = 3,
  SP_MAX_ORDER = 16,
};

/* The 12-byte matrix descriptor, passed by value. */
struct sp_descr {
  int type, mode, diag;
};

#endif
