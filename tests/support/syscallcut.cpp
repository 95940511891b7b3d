// The C library's file-system calls, defined again: see syscallcut.h. Each
// one hands over to the next definition (the C library, or the sanitizer's
// own wrapper before it) unless this process is armed.
//
// Both the plain and the "64" names are defined, so the plain ones must keep
// their own meaning here. No call here carries a time, and 64-bit time
// (32-bit targets) needs 64-bit offsets, so it goes too.
#undef _TIME_BITS
#undef _FILE_OFFSET_BITS

#include "tests/support/syscallcut.h"

#include <cerrno>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/types.h>
#include <sys/uio.h>
#include <unistd.h>

namespace SyscallCut {
namespace {

// Limits how many steps keep their details; later steps still count toward the faults.
constexpr int kMaxSteps = 512;
constexpr int kMaxFd = 1024;

// Holds plain arrays and no pointers, so a parent can read what a child wrote.
struct Record
{
    // Goes on counting past kMaxSteps, so it can exceed the number of filled entries; stepCount()
    // caps it.
    int count;
    Step steps[kMaxSteps];
};

// Shared with forked children, so the parent reads what a child did: mapped
// at start-up, before any fork.
Record* const g_record = static_cast<Record*>(
    ::mmap(nullptr, sizeof(Record), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0));

// The mapping is checked here, at first use, because the initialiser of g_record cannot report a
// failure.
Record* record()
{
    if (g_record == MAP_FAILED)
        std::abort();
    return g_record;
}

// What is known of one descriptor, indexed by its number in g_fds. The path is kept from the open,
// so a later rename of the file does not change it.
struct Tracked
{
    bool watched;
    bool regular;
    char path[256];
};

// Ordinary memory, unlike the record: a child that arms itself after fork() leaves its parent
// unarmed, and the counters below are each process's own.
bool g_armed = false;
char g_folder[256];
size_t g_folderLength = 0;
Fault g_fault = Fault::None;
// The number of the step to hit, counted from 1. Which counter it is compared with depends on
// g_fault: g_all for Kill, g_writes for Torn and NoSpace, g_failable for IoError.
int g_k = 0;
int g_all = 0;
int g_writes = 0;
int g_failable = 0;
Tracked g_fds[kMaxFd];

// Both buffers in a step and those in g_fds are 256 bytes, and so must any other destination be.
// strncpy leaves no terminator when the source fills its limit, hence the explicit one; a null
// source becomes an empty string.
void copyPath(char* to, const char* from)
{
    std::strncpy(to, from ? from : "", 255);
    to[255] = '\0';
}

bool below(const char* path)
{
    // The character after the prefix must end the path or start a new component: with /tmp/a
    // watched, /tmp/a and /tmp/a/f match, but /tmp/ab does not.
    return path && std::strncmp(path, g_folder, g_folderLength) == 0
        && (path[g_folderLength] == '\0' || path[g_folderLength] == '/');
}

// Absolute form of a path given relative to dirfd.
void resolve(int dirfd, const char* path, char* out)
{
    // An empty result means the path could not be resolved; callers then pass the call on without
    // a step.
    out[0] = '\0';
    if (!path)
        return;
    // An absolute path ignores dirfd, as the *at calls themselves do.
    if (path[0] == '/') {
        copyPath(out, path);
        return;
    }
    // The join below is purely textual: dots and symbolic links in the path stay as they were
    // given.
    char base[256] = {};
    if (dirfd == AT_FDCWD) {
        if (!::getcwd(base, sizeof(base)))
            return;
    } else if (dirfd >= 0 && dirfd < kMaxFd && g_fds[dirfd].watched) {
        // Uses the path stored at the open, so names below a watched folder are built in the same
        // form as the folder's own.
        copyPath(base, g_fds[dirfd].path);
    } else {
        // For any other descriptor, the kernel's link under /proc names what it has open.
        char link[64];
        std::snprintf(link, sizeof(link), "/proc/self/fd/%d", dirfd);
        // readlink adds no terminator, so one byte is held back for the one written below.
        const ssize_t n = ::readlink(link, base, sizeof(base) - 1);
        if (n <= 0)
            return;
        base[n] = '\0';
    }
    // snprintf returns the length it wanted, so 256 or more means the text was cut short.
    if (std::snprintf(out, 256, "%s/%s", base, path) >= 256)
        out[0] = '\0';  // a path this long is not watched
}

bool trackedFd(int fd)
{
    // The range test must come before the index. Descriptors opened before arm() are not watched,
    // as arm() clears the table.
    return g_armed && fd >= 0 && fd < kMaxFd && g_fds[fd].watched;
}

void track(int fd, const char* path, bool regular)
{
    // Descriptors from kMaxFd up are not watched, so calls on them pass through uncounted.
    if (fd < 0 || fd >= kMaxFd)
        return;
    g_fds[fd].watched = true;
    g_fds[fd].regular = regular;
    copyPath(g_fds[fd].path, path);
}

// SIGKILL cannot be caught, so no destructor, exit handler or stdio flush runs, much as in a
// sudden crash. The loop keeps control from returning until the signal takes effect.
[[noreturn]] void die()
{
    ::kill(::getpid(), SIGKILL);
    for (;;)
        ::pause();
}

// Go passes the call on and Fail returns -1 with the chosen errno. Half passes on the first half
// of the bytes, and HalfThenDie does so and then kills the process.
enum class Act { Go, Fail, Half, HalfThenDie };

// Records one step and says what becomes of it.
Act decide(Kind kind, int fd, bool regular, const char* path, const char* target, int* err)
{
    // The step is written down before any fault acts, so after a Kill the last entry is the call
    // that was about to run but never did.
    Record* r = record();
    if (r->count < kMaxSteps) {
        Step& s = r->steps[r->count];
        s.kind = kind;
        s.fd = fd;
        s.regular = regular;
        copyPath(s.path, path);
        copyPath(s.target, target);
    }
    // Counted even when the array is full, so the total stays true while entries past the limit
    // are dropped.
    ++r->count;

    // This counter belongs to the process, while r->count is shared, so forked children do not
    // advance each other's k.
    ++g_all;
    // With k = 3, two steps run in full and the third is cut before its real call.
    if (g_fault == Fault::Kill && g_all == g_k)
        die();
    // Only writes advance g_writes, so opens, syncs and renames in between do not shift k for Torn
    // and NoSpace.
    if (kind == Kind::Write) {
        ++g_writes;
        if (g_fault == Fault::Torn && g_writes == g_k)
            return Act::HalfThenDie;
        // The test is >= because a full disk stays full. With k = 2, write 1 goes through, write 2
        // is halved, and write 3 and later ones fail.
        if (g_fault == Fault::NoSpace && g_writes >= g_k) {
            *err = ENOSPC;
            return g_writes == g_k ? Act::Half : Act::Fail;
        }
    }
    // Syncs of folders and SyncAll steps are not counted. For write, folder sync, file sync with k
    // = 2, the file sync is the one that fails.
    if (g_fault == Fault::IoError && (kind == Kind::Write || (kind == Kind::Sync && regular))) {
        // Equality makes the error strike once; later writes and syncs go through again.
        if (++g_failable == g_k) {
            *err = EIO;
            return Act::Fail;
        }
    }
    return Act::Go;
}

// Indexes g_fds unchecked, so callers must have passed trackedFd(fd) first.
Act decideFd(Kind kind, int fd, int* err)
{
    return decide(kind, fd, g_fds[fd].regular, g_fds[fd].path, nullptr, err);
}

// Looks up the definition that comes after ours in the search order and keeps it in the slot, so
// later calls skip dlsym. The slot's type supplies the function type for the cast.
template <typename F>
F next(F& slot, const char* name)
{
    if (!slot)
        slot = reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
    return slot;
}

// Declares a static slot for the wrapper that uses it, named after the function, and a local
// called real. The same token gives the symbol to look up, so it must match the C name exactly.
#define NEXT(type, name)                                                                                     \
    static type name##_next = nullptr;                                                                        \
    const type real = next(name##_next, #name)

bool wantsMode(int flags)
{
    // O_TMPFILE contains the O_DIRECTORY bit, so all its bits must be compared; a plain & would
    // take every folder open for one with a mode.
    return (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE;
}

using OpenFn = int (*)(const char*, int, ...);
using OpenAtFn = int (*)(int, const char*, int, ...);

// Shared by the open wrappers, which pass the real call as a lambda. The step is recorded first,
// so a Kill there leaves no new file behind; a failing open is a step too.
template <typename Call>
int openTracked(int dirfd, const char* path, int flags, Call call)
{
    if (!g_armed)
        return call();
    char full[256];
    resolve(dirfd, path, full);
    if (!below(full))
        return call();
    int err = 0;
    // No descriptor exists yet, hence -1. The result can be ignored because decide() returns
    // anything but Go only for writes and syncs.
    decide(Kind::Open, -1, !(flags & O_DIRECTORY), full, nullptr, &err);
    const int fd = call();
    // From here on, writes, syncs and the close of this descriptor are steps.
    if (fd >= 0)
        track(fd, full, !(flags & O_DIRECTORY));
    return fd;
}

// A call by path (or two paths) that changes the folder.
template <typename Call>
auto byPath(Kind kind, int dirfd, const char* path, int dirfd2, const char* path2, Call call) -> decltype(call())
{
    if (!g_armed)
        return call();
    // A null path2 leaves b empty.
    char a[256];
    char b[256] = {};
    resolve(dirfd, path, a);
    if (path2)
        resolve(dirfd2, path2, b);
    // One side below the folder is enough, so a rename into it or out of it is a step as well.
    if (!below(a) && !below(b))
        return call();
    int err = 0;
    // Calls by path can be cut only by Kill. The regular flag is always true here, since nothing
    // looks at what the path names.
    decide(kind, -1, true, a, b, &err);
    return call();
}

// The lambda takes the number of bytes to write, so the same logic can shorten write, pwrite and
// writev.
template <typename Call>
ssize_t writeLike(int fd, size_t length, Call call)
{
    if (!trackedFd(fd))
        return call(length);
    int err = 0;
    switch (decideFd(Kind::Write, fd, &err)) {
    case Act::Go:
        return call(length);
    case Act::Fail:
        errno = err;
        return -1;
    case Act::Half:
        // A write of fewer than two bytes has no half to give, so it fails outright.
        if (length < 2) {
            errno = err;
            return -1;
        }
        // The caller sees a short write: 101 bytes asked, 50 written and returned. The error comes
        // only with the next write.
        return call(length / 2);
    case Act::HalfThenDie:
        // The result does not matter, as the process ends next; with fewer than two bytes nothing
        // is written at all.
        if (length >= 2)
            call(length / 2);
        die();
    }
    return -1;
}

// For descriptor calls with nothing to halve. Only a Sync can come back as Fail; the other kinds
// are recorded and can be cut by Kill.
template <typename Call>
int fdCall(Kind kind, int fd, Call call)
{
    if (!trackedFd(fd))
        return call();
    int err = 0;
    if (decideFd(kind, fd, &err) == Act::Fail) {
        errno = err;
        return -1;
    }
    return call();
}

} // namespace

// Resets the counters, the descriptor table and the shared record, so each arming starts again at
// step 1. The record is shared, so arming a child also clears what an earlier child left.
void arm(const char* folder, Fault fault, int k)
{
    copyPath(g_folder, folder);
    g_folderLength = std::strlen(g_folder);
    g_fault = fault;
    g_k = k;
    g_all = g_writes = g_failable = 0;
    std::memset(g_fds, 0, sizeof(g_fds));
    record()->count = 0;
    // Set last, once everything the wrappers read is in place.
    g_armed = true;
}

int stepCount()
{
    return record()->count < kMaxSteps ? record()->count : kMaxSteps;
}

// i must lie in 0 to stepCount() - 1; it is not checked. The reference points into the shared
// record, so its contents change when a process is armed again.
const Step& step(int i)
{
    return record()->steps[i];
}

} // namespace SyscallCut

using namespace SyscallCut;

extern "C" {

// The mode argument of an open that creates.
#define MODE_OF(flags)                                                                                       \
    mode_t mode = 0;                                                                                          \
    if (wantsMode(flags)) {                                                                                   \
        va_list ap;                                                                                           \
        va_start(ap, flags);                                                                                  \
        mode = mode_t(va_arg(ap, int));                                                                       \
        va_end(ap);                                                                                           \
    }

// The optional argument is read only when the flags call for one; otherwise mode is 0. The real
// call always gets it, which is harmless as open ignores it then.
int open(const char* path, int flags, ...)
{
    NEXT(OpenFn, open);
    MODE_OF(flags);
    return openTracked(AT_FDCWD, path, flags, [&] { return real(path, flags, mode); });
}

int open64(const char* path, int flags, ...)
{
    NEXT(OpenFn, open64);
    MODE_OF(flags);
    return openTracked(AT_FDCWD, path, flags, [&] { return real(path, flags, mode); });
}

int openat(int dirfd, const char* path, int flags, ...)
{
    NEXT(OpenAtFn, openat);
    MODE_OF(flags);
    return openTracked(dirfd, path, flags, [&] { return real(dirfd, path, flags, mode); });
}

int openat64(int dirfd, const char* path, int flags, ...)
{
    NEXT(OpenAtFn, openat64);
    MODE_OF(flags);
    return openTracked(dirfd, path, flags, [&] { return real(dirfd, path, flags, mode); });
}

// The checked forms a fortified build calls.
#define OPEN_2(name, plain)                                                                                  \
    int name(const char* path, int flags)                                                                     \
    {                                                                                                         \
        return plain(path, flags);                                                                            \
    }
// These go through our own open and open64, so the call is recorded there, once.
OPEN_2(__open_2, open)
OPEN_2(__open64_2, open64)
int __openat_2(int dirfd, const char* path, int flags) { return openat(dirfd, path, flags); }
int __openat64_2(int dirfd, const char* path, int flags) { return openat64(dirfd, path, flags); }

// Written as the open it is equivalent to, so it becomes a single Open step with a tracked
// descriptor.
int creat(const char* path, mode_t mode) { return open(path, O_CREAT | O_WRONLY | O_TRUNC, mode); }
int creat64(const char* path, mode_t mode) { return open64(path, O_CREAT | O_WRONLY | O_TRUNC, mode); }

// The real call replaces the X's in tmpl with the chosen name, so the path is resolved again
// afterwards. The entry's index is taken before decide() advances the count, and the recorded path
// is then corrected; after a Kill or a failed call it keeps the template as first resolved.
#define MKSTEMP(name, args, call)                                                                            \
    int name args                                                                                             \
    {                                                                                                         \
        using Fn = int(*) args;                                                                               \
        NEXT(Fn, name);                                                                                       \
        if (!g_armed)                                                                                         \
            return real call;                                                                                 \
        char full[256];                                                                                       \
        resolve(AT_FDCWD, tmpl, full);                                                                        \
        if (!below(full))                                                                                     \
            return real call;                                                                                 \
        int err = 0;                                                                                          \
        const int at = record()->count;                                                                       \
        decide(Kind::Open, -1, true, full, nullptr, &err);                                                    \
        const int fd = real call;                                                                             \
        if (fd >= 0) {                                                                                        \
            resolve(AT_FDCWD, tmpl, full);                                                                    \
            track(fd, full, true);                                                                            \
            if (at < kMaxSteps)                                                                               \
                copyPath(record()->steps[at].path, full);                                                     \
        }                                                                                                     \
        return fd;                                                                                            \
    }
MKSTEMP(mkstemp, (char* tmpl), (tmpl))
MKSTEMP(mkstemp64, (char* tmpl), (tmpl))
MKSTEMP(mkostemp, (char* tmpl, int flags), (tmpl, flags))
MKSTEMP(mkostemp64, (char* tmpl, int flags), (tmpl, flags))

ssize_t write(int fd, const void* buf, size_t count)
{
    using Fn = ssize_t (*)(int, const void*, size_t);
    NEXT(Fn, write);
    return writeLike(fd, count, [&](size_t n) { return real(fd, buf, n); });
}

ssize_t pwrite(int fd, const void* buf, size_t count, off_t offset)
{
    using Fn = ssize_t (*)(int, const void*, size_t, off_t);
    NEXT(Fn, pwrite);
    // A halved write keeps the caller's offset, so its bytes are the first half of the range.
    return writeLike(fd, count, [&](size_t n) { return real(fd, buf, n, offset); });
}

ssize_t pwrite64(int fd, const void* buf, size_t count, off64_t offset)
{
    using Fn = ssize_t (*)(int, const void*, size_t, off64_t);
    NEXT(Fn, pwrite64);
    return writeLike(fd, count, [&](size_t n) { return real(fd, buf, n, offset); });
}

ssize_t writev(int fd, const struct iovec* iov, int iovcnt)
{
    using Fn = ssize_t (*)(int, const struct iovec*, int);
    NEXT(Fn, writev);
    // The lengths are summed first, because the half is taken of the whole vector and not of each
    // buffer.
    size_t total = 0;
    for (int i = 0; i < iovcnt; ++i)
        total += iov[i].iov_len;
    return writeLike(fd, total, [&](size_t n) -> ssize_t {
        if (n == total)
            return real(fd, iov, iovcnt);
        // Part of the vector: its first n bytes.
        struct iovec parts[64];
        int used = 0;
        // Takes whole buffers until n runs out and shortens the last. Three buffers of 10 bytes
        // halved to 15 give parts of 10 and 5. The parts point into the caller's memory; nothing
        // is copied.
        for (int i = 0; i < iovcnt && n > 0 && used < 64; ++i, ++used) {
            parts[used].iov_base = iov[i].iov_base;
            parts[used].iov_len = iov[i].iov_len < n ? iov[i].iov_len : n;
            n -= parts[used].iov_len;
        }
        return real(fd, parts, used);
    });
}

int fsync(int fd)
{
    using Fn = int (*)(int);
    NEXT(Fn, fsync);
    return fdCall(Kind::Sync, fd, [&] { return real(fd); });
}

int fdatasync(int fd)
{
    using Fn = int (*)(int);
    NEXT(Fn, fdatasync);
    return fdCall(Kind::Sync, fd, [&] { return real(fd); });
}

// The whole file system of fd: a step of kind SyncAll.
int syncfs(int fd)
{
    using Fn = int (*)(int);
    NEXT(Fn, syncfs);
    return fdCall(Kind::SyncAll, fd, [&] { return real(fd); });
}

int ftruncate(int fd, off_t length)
{
    using Fn = int (*)(int, off_t);
    NEXT(Fn, ftruncate);
    return fdCall(Kind::Truncate, fd, [&] { return real(fd, length); });
}

int ftruncate64(int fd, off64_t length)
{
    using Fn = int (*)(int, off64_t);
    NEXT(Fn, ftruncate64);
    return fdCall(Kind::Truncate, fd, [&] { return real(fd, length); });
}

int fchmod(int fd, mode_t mode)
{
    using Fn = int (*)(int, mode_t);
    NEXT(Fn, fchmod);
    return fdCall(Kind::Chmod, fd, [&] { return real(fd, mode); });
}

int close(int fd)
{
    using Fn = int (*)(int);
    NEXT(Fn, close);
    if (!trackedFd(fd))
        return real(fd);
    int err = 0;
    // A close can be cut by Kill but never made to fail, so the result is not needed.
    decideFd(Kind::Close, fd, &err);
    // Cleared before the real close, because the kernel may give the same number to an unrelated
    // file right after it.
    g_fds[fd].watched = false;
    return real(fd);
}

int truncate(const char* path, off_t length)
{
    using Fn = int (*)(const char*, off_t);
    NEXT(Fn, truncate);
    return byPath(Kind::Truncate, AT_FDCWD, path, AT_FDCWD, nullptr, [&] { return real(path, length); });
}

int truncate64(const char* path, off64_t length)
{
    using Fn = int (*)(const char*, off64_t);
    NEXT(Fn, truncate64);
    return byPath(Kind::Truncate, AT_FDCWD, path, AT_FDCWD, nullptr, [&] { return real(path, length); });
}

int chmod(const char* path, mode_t mode)
{
    using Fn = int (*)(const char*, mode_t);
    NEXT(Fn, chmod);
    return byPath(Kind::Chmod, AT_FDCWD, path, AT_FDCWD, nullptr, [&] { return real(path, mode); });
}

int rename(const char* from, const char* to)
{
    using Fn = int (*)(const char*, const char*);
    NEXT(Fn, rename);
    return byPath(Kind::Rename, AT_FDCWD, from, AT_FDCWD, to, [&] { return real(from, to); });
}

int renameat(int fromDir, const char* from, int toDir, const char* to)
{
    using Fn = int (*)(int, const char*, int, const char*);
    NEXT(Fn, renameat);
    return byPath(Kind::Rename, fromDir, from, toDir, to, [&] { return real(fromDir, from, toDir, to); });
}

int renameat2(int fromDir, const char* from, int toDir, const char* to, unsigned flags)
{
    using Fn = int (*)(int, const char*, int, const char*, unsigned);
    NEXT(Fn, renameat2);
    return byPath(Kind::Rename, fromDir, from, toDir, to, [&] { return real(fromDir, from, toDir, to, flags); });
}

// unlink, unlinkat, remove and rmdir all share the kind Unlink, so the record does not tell a
// file's removal from a folder's.
int unlink(const char* path)
{
    using Fn = int (*)(const char*);
    NEXT(Fn, unlink);
    return byPath(Kind::Unlink, AT_FDCWD, path, AT_FDCWD, nullptr, [&] { return real(path); });
}

int unlinkat(int dirfd, const char* path, int flags)
{
    using Fn = int (*)(int, const char*, int);
    NEXT(Fn, unlinkat);
    return byPath(Kind::Unlink, dirfd, path, AT_FDCWD, nullptr, [&] { return real(dirfd, path, flags); });
}

int remove(const char* path)
{
    using Fn = int (*)(const char*);
    NEXT(Fn, remove);
    return byPath(Kind::Unlink, AT_FDCWD, path, AT_FDCWD, nullptr, [&] { return real(path); });
}

int rmdir(const char* path)
{
    using Fn = int (*)(const char*);
    NEXT(Fn, rmdir);
    return byPath(Kind::Unlink, AT_FDCWD, path, AT_FDCWD, nullptr, [&] { return real(path); });
}

int mkdir(const char* path, mode_t mode)
{
    using Fn = int (*)(const char*, mode_t);
    NEXT(Fn, mkdir);
    return byPath(Kind::MakeDir, AT_FDCWD, path, AT_FDCWD, nullptr, [&] { return real(path, mode); });
}

int mkdirat(int dirfd, const char* path, mode_t mode)
{
    using Fn = int (*)(int, const char*, mode_t);
    NEXT(Fn, mkdirat);
    return byPath(Kind::MakeDir, dirfd, path, AT_FDCWD, nullptr, [&] { return real(dirfd, path, mode); });
}

int link(const char* from, const char* to)
{
    using Fn = int (*)(const char*, const char*);
    NEXT(Fn, link);
    return byPath(Kind::Link, AT_FDCWD, from, AT_FDCWD, to, [&] { return real(from, to); });
}

int linkat(int fromDir, const char* from, int toDir, const char* to, int flags)
{
    using Fn = int (*)(int, const char*, int, const char*, int);
    NEXT(Fn, linkat);
    return byPath(Kind::Link, fromDir, from, toDir, to, [&] { return real(fromDir, from, toDir, to, flags); });
}

int symlink(const char* target, const char* path)
{
    using Fn = int (*)(const char*, const char*);
    NEXT(Fn, symlink);
    // The step's path is the new link itself. The text it points to is neither resolved nor
    // recorded, so it plays no part in whether the call counts.
    return byPath(Kind::Link, AT_FDCWD, path, AT_FDCWD, nullptr, [&] { return real(target, path); });
}

int symlinkat(const char* target, int dirfd, const char* path)
{
    using Fn = int (*)(const char*, int, const char*);
    NEXT(Fn, symlinkat);
    return byPath(Kind::Link, dirfd, path, AT_FDCWD, nullptr, [&] { return real(target, dirfd, path); });
}

} // extern "C"
