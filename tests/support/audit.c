/* A dynamic-loader audit module (LD_AUDIT) that logs every name the loader is
 * asked to open, before it searches for it, as "search <name>" in the file
 * named by QNT_PROBE_LOG. A dlopen of a name that is already loaded never
 * reaches it; every other attempt does, found or not. That makes the order
 * and number of a library's open attempts visible to a test, including the
 * failed ones. It runs in the loader's audit namespace, so it shares nothing
 * with the recorder. */
#define _GNU_SOURCE
#include <fcntl.h>
#include <link.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

unsigned int la_version(unsigned int version) {
  return version < LAV_CURRENT ? version : LAV_CURRENT;
}

char *la_objsearch(const char *name, uintptr_t *cookie, unsigned int flag) {
  (void)cookie;
  const char *path = getenv("QNT_PROBE_LOG");
  if (flag == LA_SER_ORIG && path != NULL && path[0] != '\0') {
    char line[4200];
    int n = snprintf(line, sizeof line, "search %s\n", name);
    int fd = open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd >= 0 && n > 0 && (size_t)n < sizeof line) {
      ssize_t w = write(fd, line, (size_t)n);
      (void)w;
    }
    if (fd >= 0) close(fd);
  }
  return (char *)name;
}
