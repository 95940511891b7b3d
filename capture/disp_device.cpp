/*
 * Obtains the display buffer from the board's ION driver and flushes cache ranges through the same
 * device. Allocation, sharing, mapping and the physical address lookup build on the handle and
 * descriptor gained earlier, and their results land in the disp_ globals. Flushing needs only
 * disp_ionfd and opens the device itself if necessary, so it does not depend on the buffer.
 */
#include "capture/disp.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <unistd.h>

namespace {

// Records of the board's ION allocator, as its driver takes them.
struct IonAllocation
{
    size_t len;
    size_t align;
    unsigned int heapMask;
    unsigned int flags;
    int handle;
};

struct IonShare
{
    int handle;
    int fd;
};

// Wrapper for the driver's custom requests: cmd selects the operation and arg carries the address
// of that operation's own record.
struct IonCustom
{
    unsigned int cmd;
    unsigned long arg;
};

struct IonPhysical
{
    int handle;
    unsigned int physAddr;
    unsigned int size;
};

struct IonFlushRange
{
    long start;
    long end;
};

const unsigned long kIonAlloc = 0xC0144900;
const unsigned long kIonShare = 0xC0084904;
const unsigned long kIonCustom = 0xC0084906;
const unsigned int kIonFlushCache = 5;
const unsigned int kIonPhysAddr = 7;

// Does not return, so the allocation steps can rely on the one before having succeeded.
[[noreturn]] void fail(const char* text)
{
    printf("%s\n", text);
    fflush(stdout);
    exit(1);
}

// Keeps one descriptor for all flushes; after a failed open it stays negative and the next flush
// tries again.
void openIon()
{
    if (disp_ionfd < 0)
        disp_ionfd = ::open("/dev/ion", O_RDONLY | O_DSYNC);
}

} // namespace

void hwd_alloc_buffer(int w, int h)
{
    video_w = w;
    video_h = h;
    disp_ionfd = ::open("/dev/ion", O_RDONLY | O_DSYNC);

    IonAllocation alloc;
    std::memset(&alloc, 0, sizeof(alloc));
    // Rounds up to whole pages: 1920 x 1080 is 2073600 bytes and becomes 2076672, or 507 pages; an
    // exact multiple stays as it is.
    alloc.len = (size_t(w) * size_t(h) + 4095) & ~size_t(4095);
    alloc.align = 4096;
    alloc.heapMask = 0x14;
    alloc.flags = 3;
    if (ioctl(disp_ionfd, kIonAlloc, &alloc) < 0)
        fail("ION_IOC_ALLOC error");
    disp_buf_len = alloc.len;

    // mmap needs a file descriptor, so the allocation's handle is exchanged for one first.
    IonShare share = {alloc.handle, -1};
    if (ioctl(disp_ionfd, kIonShare, &share) < 0)
        fail("ION_IOC_SHARE error");

    void* vir = mmap(nullptr, disp_buf_len, PROT_READ | PROT_WRITE, MAP_SHARED, share.fd, 0);
    if (vir == MAP_FAILED)
        fail("mmap error");
    disp_buf_vir = static_cast<unsigned char*>(vir);
    std::memset(disp_buf_vir, 0x80, disp_buf_len);

    IonPhysical phys = {alloc.handle, 0, 0};
    IonCustom custom = {kIonPhysAddr, reinterpret_cast<unsigned long>(&phys)};
    if (ioctl(disp_ionfd, kIonCustom, &custom) < 0)
        fail("ION_IOC_SUNXI_PHYS_ADDR error");
    disp_buf_phy = phys.physAddr;
}

int flush_dcache(char* start, int len)
{
    openIon();
    // The driver takes an end address, not a length; the result is that of ioctl, negative on
    // failure.
    IonFlushRange range = {reinterpret_cast<long>(start), reinterpret_cast<long>(start + len)};
    IonCustom custom = {kIonFlushCache, reinterpret_cast<unsigned long>(&range)};
    return ioctl(disp_ionfd, kIonCustom, &custom);
}
