// Linked into the test programs of a cross build that run under user-mode
// emulation (qemu-arm). The emulator passes waitid(P_PIDFD) to the host
// kernel, which answers it, but refuses clone(CLONE_PIDFD): Qt then takes
// process descriptors for supported, every QProcess fails to start and a
// later kill() of it is sent to pid -1. Answering that waitid probe as the
// emulated kernel would makes Qt start its children with fork(). Every other
// system call goes through unchanged.
#include <dlfcn.h>
#include <errno.h>
#include <stdarg.h>
#include <sys/syscall.h>

namespace {
const long kPidfdIdType = 3;  // P_PIDFD
}

extern "C" long syscall(long number, ...)
{
    va_list ap;
    va_start(ap, number);
    long a[6];
    for (long& v : a)
        v = va_arg(ap, long);
    va_end(ap);
    if (number == SYS_waitid && a[0] == kPidfdIdType) {
        errno = EINVAL;
        return -1;
    }
    using Syscall = long (*)(long, ...);
    static const Syscall next = reinterpret_cast<Syscall>(dlsym(RTLD_NEXT, "syscall"));
    return next(number, a[0], a[1], a[2], a[3], a[4], a[5]);
}
