// Exported allocator hooks. They start at the C library's allocator through
// relocations alone (no start-up code) and nothing inside the library reads
// them: they exist for the sibling libraries and for applications that swap
// the allocator.
#include "internal.h"

#include <stdlib.h>

void *(*i_malloc)(size_t size) = malloc;
void *(*i_calloc)(size_t count, size_t size) = calloc;
void *(*i_realloc)(void *block, size_t size) = realloc;
void (*i_free)(void *block) = free;
