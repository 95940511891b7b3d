/*
 * Forwards the camera code's kernel calls to libc through one stateless object, passing results
 * and errno back unchanged.
 */
#include "capture/videosyscalls.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <unistd.h>

namespace {

class LibcVideoSyscalls : public VideoSyscalls
{
public:
    // O_CLOEXEC is added to the caller's flags so that programs started by this process do not
    // inherit the camera descriptor. The leading :: matters: without it the name would find this
    // member and recurse.
    int open(const char* path, int flags) override { return ::open(path, flags | O_CLOEXEC); }
    int close(int fd) override { return ::close(fd); }
    int ioctl(int fd, unsigned long request, void* arg) override { return ::ioctl(fd, request, arg); }
    void* mmap(void* addr, size_t length, int prot, int flags, int fd, off_t offset) override
    {
        return ::mmap(addr, length, prot, flags, fd, offset);
    }
    int munmap(void* addr, size_t length) override { return ::munmap(addr, length); }
    int select(int nfds, fd_set* r, fd_set* w, fd_set* e, struct timeval* timeout) override
    {
        return ::select(nfds, r, w, e, timeout);
    }
};

} // namespace

VideoSyscalls* defaultVideoSyscalls()
{
    static LibcVideoSyscalls layer;
    return &layer;
}
