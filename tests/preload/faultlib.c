/* Fault injection from outside zarn, loaded with LD_PRELOAD. One function
 * is chosen and its calls counted; the Nth call, or every call from the
 * Nth on, fails as the host would make it fail. For read, a third mode
 * makes every read short instead.
 *
 *   FAULTLIB_CALL    malloc calloc realloc open read fstat opendir readdir close stat
 *   FAULTLIB_AT      N, counting from 1 (for short: the largest read, see below)
 *   FAULTLIB_MODE    once (default), onward, or short (read only)
 *   FAULTLIB_ERRNO   the errno of a failed call, by name; the defaults are
 *                    ENOMEM for the allocators, EMFILE for open and opendir
 *                    (what makes a file that was just found fail to open),
 *                    EIO for the rest
 *   FAULTLIB_REPORT  a file that receives the number of calls counted,
 *                    written when the process exits (through _exit, _Exit
 *                    or exit; a process killed by a signal writes none)
 *   FAULTLIB_SWAP    a path, and FAULTLIB_SWAPWITH another: just before the
 *                    first open of exactly that path, the other is renamed
 *                    over it, as if someone replaced the file between the
 *                    program's directory listing and its open
 *   FAULTLIB_SWAPMOUNT  if set, the swap bind-mounts the other path over
 *                    that one instead of renaming it (in a mount namespace
 *                    of the run's own, see unshare(1)): a device can be put
 *                    in place so without the right to make device nodes;
 *                    a mount that fails ends the run with status 125
 *
 * The open family counts as one function (open, open64, openat, openat64
 * and the fortified __open_2 kin), as do read and __read_chk, fstat and
 * fstat64, and readdir and readdir64: which name a program binds depends on
 * how it was built.
 * Calls the C library makes inside itself reach these only where it goes
 * through its own symbol table, which it does for the allocators (strdup,
 * opendir and the buffer of dprintf allocate through here) and not for the
 * rest (opendir opens and readdir reads the directory without calling open
 * or read). Calls the dynamic loader makes before the environment is set
 * up are not counted.
 *
 * In short mode, read number i asks for at most 1 + (i - 1) % N bytes:
 * N = 1 makes every read return one byte, a larger N cycles through sizes.
 * A read at the end of the file still returns 0, and only there.
 */
#define _GNU_SOURCE
#include <dirent.h>
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdio.h>
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

extern char** environ;

enum call { NONE, MALLOC, CALLOC, REALLOC, OPEN, READ, FSTAT, OPENDIR, READDIR, CLOSE, STAT };
enum mode { ONCE, ONWARD, SHORT };

static const char* const callnames[] = {"",      "malloc",  "calloc",  "realloc", "open", "read",
                                        "fstat", "opendir", "readdir", "close",   "stat"};

static const struct {
  const char* name;
  int value;
} errnames[] = {
    {"ENOMEM", ENOMEM}, {"EMFILE", EMFILE}, {"ENFILE", ENFILE},   {"ENOENT", ENOENT}, {"EACCES", EACCES},
    {"EPERM", EPERM},   {"EIO", EIO},       {"ENOTDIR", ENOTDIR}, {"ELOOP", ELOOP},   {"EINTR", EINTR},
};

static int configured;
static enum call target;
static enum mode mode;
static long at;
static int failerrno;
static const char* report;
static long count;

static void* (*real_malloc)(size_t);
static void* (*real_calloc)(size_t, size_t);
static void* (*real_realloc)(void*, size_t);
static void (*real_free)(void*);
static int (*real_open)(const char*, int, ...);
static int (*real_openat)(int, const char*, int, ...);
static ssize_t (*real_read)(int, void*, size_t);
static int (*real_fstat)(int, struct stat*);
static int (*real_stat)(const char*, struct stat*);
static DIR* (*real_opendir)(const char*);
static struct dirent* (*real_readdir)(DIR*);
static struct dirent64* (*real_readdir64)(DIR*);
static int (*real_close)(int);

/* dlsym may allocate before the real allocators are known; those blocks
 * come from here and are never given back. */
static _Alignas(max_align_t) char arena[1 << 16];
static size_t arenaused;
static int resolving;

static void* arenaalloc(size_t n) {
  size_t a = _Alignof(max_align_t);
  size_t start = (arenaused + sizeof(size_t) + a - 1) / a * a;
  if (start + n > sizeof arena)
    return NULL;
  memcpy(arena + start - sizeof(size_t), &n, sizeof n);
  arenaused = start + n;
  return arena + start;
}

static int inarena(const void* p) {
  return (const char*)p >= arena && (const char*)p < arena + sizeof arena;
}

static void resolve(void) {
  if (real_malloc || resolving)
    return;
  resolving = 1;
  real_calloc = (void* (*)(size_t, size_t))dlsym(RTLD_NEXT, "calloc");
  real_realloc = (void* (*)(void*, size_t))dlsym(RTLD_NEXT, "realloc");
  real_free = (void (*)(void*))dlsym(RTLD_NEXT, "free");
  real_open = (int (*)(const char*, int, ...))dlsym(RTLD_NEXT, "open");
  real_openat = (int (*)(int, const char*, int, ...))dlsym(RTLD_NEXT, "openat");
  real_read = (ssize_t(*)(int, void*, size_t))dlsym(RTLD_NEXT, "read");
  real_fstat = (int (*)(int, struct stat*))dlsym(RTLD_NEXT, "fstat");
  real_stat = (int (*)(const char*, struct stat*))dlsym(RTLD_NEXT, "stat");
  real_opendir = (DIR * (*)(const char*)) dlsym(RTLD_NEXT, "opendir");
  real_readdir = (struct dirent * (*)(DIR*)) dlsym(RTLD_NEXT, "readdir");
  real_readdir64 = (struct dirent64 * (*)(DIR*)) dlsym(RTLD_NEXT, "readdir64");
  real_close = (int (*)(int))dlsym(RTLD_NEXT, "close");
  real_malloc = (void* (*)(size_t))dlsym(RTLD_NEXT, "malloc");
  resolving = 0;
}

static void configure(void) {
  if (configured || !environ)
    return;
  configured = 1;
  const char* name = getenv("FAULTLIB_CALL");
  if (!name)
    return;
  for (size_t i = 1; i < sizeof callnames / sizeof *callnames; i++)
    if (strcmp(name, callnames[i]) == 0)
      target = (enum call)i;
  const char* n = getenv("FAULTLIB_AT");
  at = n ? strtol(n, NULL, 10) : 0;
  const char* m = getenv("FAULTLIB_MODE");
  mode = m && strcmp(m, "onward") == 0 ? ONWARD : m && strcmp(m, "short") == 0 ? SHORT : ONCE;
  failerrno = target == MALLOC || target == CALLOC || target == REALLOC ? ENOMEM
              : target == OPEN || target == OPENDIR                     ? EMFILE
                                                                        : EIO;
  const char* e = getenv("FAULTLIB_ERRNO");
  for (size_t i = 0; e && i < sizeof errnames / sizeof *errnames; i++)
    if (strcmp(e, errnames[i].name) == 0)
      failerrno = errnames[i].value;
  report = getenv("FAULTLIB_REPORT");
}

/* Counts a call of c; yes (with errno set) when this one is to fail. */
static int fails(enum call c) {
  configure();
  if (c != target)
    return 0;
  count++;
  if (mode == SHORT || at <= 0 || count < at || (mode == ONCE && count > at))
    return 0;
  errno = failerrno;
  return 1;
}

/* Written with system calls only: the process is on its way out, and the
 * functions counted here may be the ones failing. */
static void writereport(void) {
  if (!report)
    return;
  char buf[32];
  char* p = buf + sizeof buf;
  *--p = '\n';
  long n = count;
  do
    *--p = (char)('0' + n % 10);
  while ((n /= 10) > 0);
  int saved = errno;
  long fd = syscall(SYS_openat, AT_FDCWD, report, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd >= 0) {
    syscall(SYS_write, (int)fd, p, (size_t)(buf + sizeof buf - p));
    syscall(SYS_close, (int)fd);
  }
  report = NULL;
  errno = saved;
}

__attribute__((destructor)) static void atend(void) {
  writereport();
}

void _exit(int status) {
  writereport();
  for (;;)
    syscall(SYS_exit_group, status);
}

void _Exit(int status) {
  _exit(status);
}

void* malloc(size_t n) {
  if (!real_malloc) {
    resolve();
    if (!real_malloc)
      return arenaalloc(n);
  }
  if (fails(MALLOC))
    return NULL;
  return real_malloc(n);
}

void* calloc(size_t n, size_t size) {
  if (!real_malloc) {
    resolve();
    if (!real_malloc)
      return size && n > SIZE_MAX / size ? NULL : arenaalloc(n * size);
  }
  if (fails(CALLOC))
    return NULL;
  return real_calloc(n, size);
}

void* realloc(void* p, size_t n) {
  if (!real_malloc) {
    resolve();
    if (!real_malloc) {
      void* q = arenaalloc(n);
      if (q && p) {
        size_t old;
        memcpy(&old, (char*)p - sizeof old, sizeof old);
        memcpy(q, p, old < n ? old : n);
      }
      return q;
    }
  }
  if (fails(REALLOC))
    return NULL;
  if (inarena(p)) {
    void* q = real_malloc(n);
    if (q) {
      size_t old;
      memcpy(&old, (char*)p - sizeof old, sizeof old);
      memcpy(q, p, old < n ? old : n);
    }
    return q;
  }
  return real_realloc(p, n);
}

void free(void* p) {
  if (!p || inarena(p))
    return;
  resolve();
  if (real_free)
    real_free(p);
}

static mode_t modearg(int flags, va_list ap) {
  return flags & (O_CREAT | O_TMPFILE) ? (mode_t)va_arg(ap, int) : 0;
}

static void swapbefore(const char* path) {
  static int swapped;
  const char* swap = environ ? getenv("FAULTLIB_SWAP") : NULL;
  const char* with = environ ? getenv("FAULTLIB_SWAPWITH") : NULL;
  if (swapped || !swap || !with || strcmp(path, swap) != 0)
    return;
  swapped = 1;
  if (getenv("FAULTLIB_SWAPMOUNT")) {
    /* A run whose swap cannot be made says so and ends with 125, for the
     * test to tell from any result of the program. */
    if (mount(with, swap, NULL, MS_BIND, NULL) != 0) {
      static const char msg[] = "faultlib: the bind mount failed: ";
      const char* why = strerror(errno);
      syscall(SYS_write, 2, msg, sizeof msg - 1);
      syscall(SYS_write, 2, why, strlen(why));
      syscall(SYS_write, 2, "\n", 1);
      _exit(125);
    }
    return;
  }
  unlink(swap);
  rename(with, swap);
}

int open(const char* path, int flags, ...) {
  va_list ap;
  va_start(ap, flags);
  mode_t m = modearg(flags, ap);
  va_end(ap);
  resolve();
  swapbefore(path);
  if (fails(OPEN))
    return -1;
  return real_open(path, flags, m);
}

int openat(int dir, const char* path, int flags, ...) {
  va_list ap;
  va_start(ap, flags);
  mode_t m = modearg(flags, ap);
  va_end(ap);
  resolve();
  swapbefore(path);
  if (fails(OPEN))
    return -1;
  return real_openat(dir, path, flags, m);
}

int open64(const char* path, int flags, ...) {
  va_list ap;
  va_start(ap, flags);
  mode_t m = modearg(flags, ap);
  va_end(ap);
  return open(path, flags | O_LARGEFILE, m);
}

int openat64(int dir, const char* path, int flags, ...) {
  va_list ap;
  va_start(ap, flags);
  mode_t m = modearg(flags, ap);
  va_end(ap);
  return openat(dir, path, flags | O_LARGEFILE, m);
}

/* The C library declares its fortified kin only to programs built with
 * _FORTIFY_SOURCE. */
int __open_2(const char* path, int flags);
int __open64_2(const char* path, int flags);
int __openat_2(int dir, const char* path, int flags);
int __openat64_2(int dir, const char* path, int flags);
ssize_t __read_chk(int fd, void* buf, size_t n, size_t size);

int __open_2(const char* path, int flags) {
  return open(path, flags);
}

int __open64_2(const char* path, int flags) {
  return open64(path, flags);
}

int __openat_2(int dir, const char* path, int flags) {
  return openat(dir, path, flags);
}

int __openat64_2(int dir, const char* path, int flags) {
  return openat64(dir, path, flags);
}

ssize_t read(int fd, void* buf, size_t n) {
  resolve();
  if (fails(READ))
    return -1;
  if (mode == SHORT && target == READ && at > 0) {
    size_t most = 1 + (size_t)((count - 1) % at);
    if (n > most)
      n = most;
  }
  return real_read(fd, buf, n);
}

ssize_t __read_chk(int fd, void* buf, size_t n, size_t size) {
  (void)size;
  return read(fd, buf, n);
}

int fstat(int fd, struct stat* st) {
  resolve();
  if (fails(FSTAT))
    return -1;
  return real_fstat(fd, st);
}

int fstat64(int fd, struct stat64* st) {
  return fstat(fd, (struct stat*)st);
}

int stat(const char* path, struct stat* st) {
  resolve();
  if (fails(STAT))
    return -1;
  return real_stat(path, st);
}

int stat64(const char* path, struct stat64* st) {
  return stat(path, (struct stat*)st);
}

DIR* opendir(const char* path) {
  resolve();
  if (fails(OPENDIR))
    return NULL;
  return real_opendir(path);
}

/* A failed readdir returns null with errno set and leaves the stream where
 * it was. */
struct dirent* readdir(DIR* d) {
  resolve();
  if (fails(READDIR))
    return NULL;
  return real_readdir(d);
}

struct dirent64* readdir64(DIR* d) {
  resolve();
  if (fails(READDIR))
    return NULL;
  return real_readdir64(d);
}

/* The descriptor is released even when close reports an error, as on
 * Linux. */
int close(int fd) {
  resolve();
  int r = real_close(fd);
  if (fails(CLOSE))
    return -1;
  return r;
}
