#pragma once

#include <cstddef>
#include <sys/select.h>
#include <sys/types.h>

// The kernel calls the camera code makes. The device build forwards them to
// libc; the desktop build answers them with an in-process camera. Tests may
// put their own layer in place.
class VideoSyscalls
{
public:
    virtual ~VideoSyscalls() = default;
    virtual int open(const char* path, int flags) = 0;
    virtual int close(int fd) = 0;
    virtual int ioctl(int fd, unsigned long request, void* arg) = 0;
    virtual void* mmap(void* addr, size_t length, int prot, int flags, int fd, off_t offset) = 0;
    virtual int munmap(void* addr, size_t length) = 0;
    virtual int select(int nfds, fd_set* readfds, fd_set* writefds, fd_set* exceptfds, struct timeval* timeout) = 0;
};

// The layer of this build (libc on the device, the stand-in camera here).
VideoSyscalls* defaultVideoSyscalls();

// The layer in use: the one set last, else the default.
VideoSyscalls* videoSyscalls();

// Puts a layer in place (nullptr: back to the default). Not owned.
void setVideoSyscalls(VideoSyscalls* layer);
