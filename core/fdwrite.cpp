/*
 * Pushes a buffer out through ::write in a loop, telling a descriptor that takes nothing more from
 * one that fails.
 */
#include "core/fdwrite.h"

#include <cerrno>
#include <unistd.h>

namespace FdWrite {

Result writeSome(int fd, const void* data, std::size_t length, std::size_t* written)
{
    const char* p = static_cast<const char*>(data);
    std::size_t done = 0;
    Result result = Result::Done;
    // With a length of 0 the loop is skipped and the result is Done.
    while (done < length) {
        const ssize_t n = ::write(fd, p + done, length - done);
        if (n > 0) {
            done += std::size_t(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        // Zero is tested before errno, which write sets only when it returns -1.
        result = (n == 0 || errno == EAGAIN || errno == EWOULDBLOCK) ? Result::Stalled : Result::Failed;
        break;
    }
    if (written)
        *written = done;
    return result;
}

bool writeAll(int fd, const void* data, std::size_t length)
{
    return writeSome(fd, data, length) == Result::Done;
}

} // namespace FdWrite
