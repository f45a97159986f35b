/* What the test driver's callp command passes (driver.c): the addresses it
 * hands a routine that takes every argument by address. */
#ifndef QNT_TESTS_DRIVER_H
#define QNT_TESTS_DRIVER_H

/* A by-reference name may read through every argument it declares, the
 * sparse adapters even before they test their slot, and the arguments past
 * the sixth come from the caller's stack: a call with fewer addresses leaves
 * it reading whatever words the caller's frame holds there. So callp passes
 * this many, more than the widest by-reference name of any table takes;
 * driver_addresses_test holds every table row to it. */
enum { QNT_DRIVER_ADDRESSES = 32 };

#endif
