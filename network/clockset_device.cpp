// Built with a 64-bit time_t (_TIME_BITS=64) and without any Qt header, so
// that no other type's size changes with it.
#include "network/clockset.h"

#include <cerrno>
#include <climits>
#include <ctime>
#include <sys/syscall.h>
#include <unistd.h>

static_assert(sizeof(time_t) == 8, "the clock call is built with a 64-bit time_t");

bool setSystemClock64(std::int64_t seconds)
{
#if defined(__NR_clock_settime64)
    // 32-bit kernels: the call that takes struct __kernel_timespec, two
    // 64-bit fields, whatever time_t the C library was built with.
    struct
    {
        std::int64_t tv_sec;
        std::int64_t tv_nsec;
    } ts{seconds, 0};
    if (syscall(__NR_clock_settime64, CLOCK_REALTIME, &ts) == 0)
        return true;
    if (errno != ENOSYS)
        return false;
#endif
    if (sizeof(time_t) < sizeof(std::int64_t) && (seconds > INT_MAX || seconds < INT_MIN)) {
        errno = EOVERFLOW;
        return false;
    }
    timespec t{};
    t.tv_sec = time_t(seconds);
    return clock_settime(CLOCK_REALTIME, &t) == 0;
}
