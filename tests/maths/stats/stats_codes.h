/* The task parameters and estimates the stand-in core knows, shared by it
 * and the programs (the Fortran program repeats them). */
#ifndef QNT_STATS_CODES_H
#define QNT_STATS_CODES_H

#define STATS_EDIT_MEAN 1     /* vsldSSEditTask: where the mean goes */
#define STATS_EDIT_VARIANCE 2 /* vsldSSEditTask: where the variance goes */
#define STATS_MEAN 1LL        /* vsldSSCompute estimates: the mean */
#define STATS_VARIANCE 2LL    /* vsldSSCompute estimates: the variance */
#define STATS_METHOD 1        /* vsldSSCompute method: the only one */

#endif
