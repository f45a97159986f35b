/* qnt_driver: loads the library under test into a fresh process and runs a
 * script of commands against it, one result line per command on standard
 * output, flushed at once so that it interleaves correctly with what the
 * library itself prints.
 *
 *   qnt_driver [--cwd DIR] [--rmcwd DIR] LIBRARY COMMAND...
 *
 * --cwd enters DIR one component at a time (so that it may be longer than a
 * path the kernel accepts whole); --rmcwd enters DIR and removes it, so that
 * the working directory is unreadable when the library loads. Commands:
 *
 *   hook | hook-null        install a returning exit hook (prints "hook N"), or none
 *   atexit                  print "atexit" when the process ends through exit()
 *   call NAME | calld NAME  call NAME(): "ret <hex>" / "retd <%g>"
 *   callv NAME              call NAME() for no result: "returned"
 *   callp NAME              call NAME(p, ..., p), QNT_DRIVER_ADDRESSES addresses
 *                           of one zeroed block (a by-reference name reads
 *                           through them): "ret <hex>"
 *   locked-call NAME        the same while holding the resolution lock
 *   race NAME THREADS       THREADS first calls of NAME at once: one "ret" each
 *   race-interface THREADS  THREADS threads deciding the interface code at once,
 *                           in turn through qnt_determine_interface_layer, a
 *                           first cluster FFT resolution and QNT_Set_Interface_Layer(1):
 *                           one "ret <code in force>" each
 *   resolve NAME | cdft NAME | cdftcore NAME | device NAME INDEX
 *                           one resolver under the lock: "found <file>" or "null"
 *   threading | interface   the layer codes
 *   set-threading N | set-interface N   the by-value set-layer calls
 *   preload PATH | chdir DIR
 *
 * The process ends itself after a while, so that a deadlock fails a test
 * instead of hanging it.
 */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <inttypes.h>
#include <pthread.h>
#include <stdarg.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "driver.h"
#include "harness.h"

enum { kWatchdogSeconds = 30, kMaxThreads = 64 };

static void *lib;

static void say(const char *format, ...) __attribute__((format(printf, 1, 2)));
static void say(const char *format, ...) {
  va_list args;
  va_start(args, format);
  vprintf(format, args);
  va_end(args);
  putchar('\n');
  fflush(stdout);
}

/* The library's own names first, then those of libraries preloaded into the
 * global scope (the shape fixture's trampolines). */
static void *need(const char *name) {
  void *f = dlsym(lib, name);
  if (f == NULL) f = dlsym(RTLD_DEFAULT, name);
  if (f == NULL) {
    say("no symbol %s", name);
    exit(3);
  }
  return f;
}

static void hook(int status) { say("hook %d", status); }
static void at_exit(void) { say("atexit"); }

static const char *base_name(const char *path) {
  const char *slash = strrchr(path, '/');
  return slash != NULL ? slash + 1 : path;
}

/* NAME(p, ..., p) for callp: the first six addresses in registers, the rest
 * in the stack words the routine finds above its return address. The block
 * is wider than any one value read through an address (a double complex,
 * 16 bytes). */
_Static_assert(QNT_DRIVER_ADDRESSES - 6 <= HARNESS_STACK_WORDS, "the harness carries them all");
static uint64_t call_by_reference(void *f) {
  static uint64_t zeros[8];
  HarnessIn in;
  HarnessOut out;
  memset(&in, 0, sizeof in);
  for (int k = 0; k < QNT_DRIVER_ADDRESSES; ++k) {
    if (k < 6)
      in.gpr[k] = (uintptr_t)zeros;
    else
      in.stack[k - 6] = (uintptr_t)zeros;
  }
  qnt_harness_call(f, &in, &out);
  return out.rax;
}

static void found_or_null(void *f) {
  Dl_info info;
  if (f == NULL)
    say("null");
  else if (dladdr(f, &info) != 0 && info.dli_fname != NULL)
    say("found %s", base_name(info.dli_fname));
  else
    say("found ?");
}

/* Runs one resolver the way a trampoline does: under the lock. */
static void resolve_with(const char *resolver, const char *name, int device, int with_device) {
  void (*lock)(void) = (void (*)(void))need("qnt_sdl_lock");
  void (*unlock)(void) = (void (*)(void))need("qnt_sdl_unlock");
  void *f;
  lock();
  if (with_device)
    f = ((void *(*)(const char *, int))need(resolver))(name, device);
  else
    f = ((void *(*)(const char *))need(resolver))(name);
  unlock();
  found_or_null(f);
}

typedef uint64_t (*Entry)(void);

struct Race {
  pthread_barrier_t start;
  Entry entry[kMaxThreads];
  uint64_t result[kMaxThreads];
};

struct Racer {
  struct Race *race;
  int index;
};

static void *racer(void *arg) {
  struct Racer *r = arg;
  pthread_barrier_wait(&r->race->start);
  r->race->result[r->index] = r->race->entry[r->index]();
  return NULL;
}

static struct Race shared;

/* Runs shared.entry[0..threads) at once, one thread each. */
static void race(int threads) {
  struct Racer racers[kMaxThreads];
  pthread_t ids[kMaxThreads];
  pthread_barrier_init(&shared.start, NULL, (unsigned)threads);
  for (int i = 0; i < threads; ++i) {
    racers[i].race = &shared;
    racers[i].index = i;
    if (pthread_create(&ids[i], NULL, racer, &racers[i]) != 0) {
      say("pthread_create failed");
      exit(3);
    }
  }
  for (int i = 0; i < threads; ++i) pthread_join(ids[i], NULL);
  pthread_barrier_destroy(&shared.start);
  for (int i = 0; i < threads; ++i) say("ret %" PRIx64, shared.result[i]);
}

static int check_threads(int threads) {
  if (threads >= 1 && threads <= kMaxThreads) return threads;
  say("bad thread count %d", threads);
  exit(3);
}

static uint64_t code_in_force(void) {
  return (uint32_t)((int (*)(void))need("qnt_determine_interface_layer"))();
}

static uint64_t decide_by_cluster(void) {
  void (*lock)(void) = (void (*)(void))need("qnt_sdl_lock");
  void (*unlock)(void) = (void (*)(void))need("qnt_sdl_unlock");
  lock();
  ((void *(*)(const char *))need("qnt_sdl_load_cdft_core_function"))("qnt_probe_cdft");
  unlock();
  return code_in_force();
}

static uint64_t decide_by_setting(void) {
  return (uint32_t)((int (*)(int))need("QNT_Set_Interface_Layer"))(1);
}

/* chdir one component at a time: DIR may exceed what the kernel takes whole. */
static int enter(const char *dir) {
  if (dir[0] == '/' && chdir("/") != 0) return -1;
  char *copy = strdup(dir);
  int rc = 0;
  char *rest = NULL;
  for (char *part = strtok_r(copy, "/", &rest); part != NULL && rc == 0;
       part = strtok_r(NULL, "/", &rest))
    rc = chdir(part);
  free(copy);
  return rc;
}

static int arg_count(const char *command) {
  static const struct {
    const char *name;
    int args;
  } commands[] = {
      {"hook", 0},      {"hook-null", 0},     {"atexit", 0},        {"call", 1},
      {"calld", 1},     {"callv", 1},         {"callp", 1},         {"locked-call", 1},   {"race", 2},
      {"race-interface", 1}, {"resolve", 1},
      {"cdft", 1},      {"cdftcore", 1},      {"device", 2},        {"threading", 0},
      {"interface", 0}, {"set-threading", 1}, {"set-interface", 1}, {"preload", 1},
      {"chdir", 1},
  };
  for (size_t i = 0; i < sizeof commands / sizeof commands[0]; ++i)
    if (strcmp(command, commands[i].name) == 0) return commands[i].args;
  return -1;
}

static void run(const char *c, char **a) {
  if (strcmp(c, "hook") == 0 || strcmp(c, "hook-null") == 0) {
    void (*set)(void (*)(int)) = (void (*)(void (*)(int)))need("QNT_Set_Exit_Handler");
    set(strcmp(c, "hook") == 0 ? hook : NULL);
    say(strcmp(c, "hook") == 0 ? "hooked" : "unhooked");
  } else if (strcmp(c, "atexit") == 0) {
    atexit(at_exit);
    say("atexit armed");
  } else if (strcmp(c, "call") == 0) {
    say("ret %" PRIx64, ((Entry)need(a[0]))());
  } else if (strcmp(c, "calld") == 0) {
    say("retd %g", ((double (*)(void))need(a[0]))());
  } else if (strcmp(c, "callp") == 0) {
    say("ret %" PRIx64, call_by_reference(need(a[0])));
  } else if (strcmp(c, "callv") == 0) {
    ((void (*)(void))need(a[0]))();
    say("returned");
  } else if (strcmp(c, "locked-call") == 0) {
    Entry entry = (Entry)need(a[0]);
    void (*lock)(void) = (void (*)(void))need("qnt_sdl_lock");
    void (*unlock)(void) = (void (*)(void))need("qnt_sdl_unlock");
    lock();
    uint64_t r = entry();
    unlock();
    say("ret %" PRIx64, r);
  } else if (strcmp(c, "race") == 0) {
    int threads = check_threads(atoi(a[1]));
    for (int i = 0; i < threads; ++i) shared.entry[i] = (Entry)need(a[0]);
    race(threads);
  } else if (strcmp(c, "race-interface") == 0) {
    static const Entry deciders[] = {code_in_force, decide_by_cluster, decide_by_setting};
    int threads = check_threads(atoi(a[0]));
    for (int i = 0; i < threads; ++i) shared.entry[i] = deciders[i % 3];
    race(threads);
  } else if (strcmp(c, "resolve") == 0) {
    resolve_with("qnt_sdl_load_function", a[0], 0, 0);
  } else if (strcmp(c, "cdft") == 0) {
    resolve_with("qnt_sdl_load_cdft_function", a[0], 0, 0);
  } else if (strcmp(c, "cdftcore") == 0) {
    resolve_with("qnt_sdl_load_cdft_core_function", a[0], 0, 0);
  } else if (strcmp(c, "device") == 0) {
    resolve_with("qnt_sdl_load_sycl_function", a[0], atoi(a[1]), 1);
  } else if (strcmp(c, "threading") == 0) {
    say("threading %d", ((int (*)(void))need("qnt_sdl_get_threading_layer"))());
  } else if (strcmp(c, "interface") == 0) {
    say("interface %d", ((int (*)(void))need("qnt_determine_interface_layer"))());
  } else if (strcmp(c, "set-threading") == 0) {
    say("set-threading %d", ((int (*)(int))need("QNT_Set_Threading_Layer"))(atoi(a[0])));
  } else if (strcmp(c, "set-interface") == 0) {
    say("set-interface %d", ((int (*)(int))need("QNT_Set_Interface_Layer"))(atoi(a[0])));
  } else if (strcmp(c, "preload") == 0) {
    void *h = dlopen(a[0], RTLD_NOW | RTLD_GLOBAL);
    if (h != NULL)
      say("preloaded %s", base_name(a[0]));
    else
      say("preload failed: %s", dlerror());
  } else if (strcmp(c, "chdir") == 0) {
    say(enter(a[0]) == 0 ? "chdir ok" : "chdir failed");
  }
}

int main(int argc, char **argv) {
  alarm(kWatchdogSeconds);
  int i = 1;
  for (; i + 1 < argc && argv[i][0] == '-' && argv[i][1] == '-'; i += 2) {
    if (strcmp(argv[i], "--cwd") == 0 && enter(argv[i + 1]) == 0) continue;
    if (strcmp(argv[i], "--rmcwd") == 0 && enter(argv[i + 1]) == 0 && rmdir(argv[i + 1]) == 0)
      continue;
    say("cannot prepare %s %s", argv[i], argv[i + 1]);
    return 3;
  }
  if (i >= argc) {
    fprintf(stderr, "usage: qnt_driver [--cwd DIR] [--rmcwd DIR] LIBRARY COMMAND...\n");
    return 3;
  }
  lib = dlopen(argv[i], RTLD_NOW | RTLD_GLOBAL);
  if (lib == NULL) {
    say("cannot open library: %s", dlerror());
    return 3;
  }
  for (++i; i < argc;) {
    int n = arg_count(argv[i]);
    if (n < 0 || i + n >= argc) {
      say("bad command %s", argv[i]);
      return 3;
    }
    run(argv[i], argv + i + 1);
    i += 1 + n;
  }
  return 0;
}
