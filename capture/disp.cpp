/*
 * Holds the display buffer's globals and finds physical addresses through the kernel's page map of
 * this process.
 */
#include "capture/disp.h"

#include <cstdint>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

unsigned char* disp_buf_vir = nullptr;
unsigned long disp_buf_phy = 0;
size_t disp_buf_len = 0;
int disp_ionfd = -1;
int video_w = 1920;
int video_h = 1080;

int mem_addr_vir2phy(unsigned long vir, unsigned long* phys)
{
    static const char kPagemap[] = "/proc/self/pagemap";
    const long page = sysconf(_SC_PAGESIZE);
    const int fd = ::open(kPagemap, O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        printf("open %s failed\n", kPagemap);
        return -1;
    }
    // The map has one 8-byte entry per page: with 4096-byte pages, address 0x12345 is in page 18,
    // at offset 144.
    const off_t at = off_t(vir / (unsigned long)page) * 8;
    if (lseek(fd, at, SEEK_SET) != at) {
        printf("lseek %s failed\n", kPagemap);
        ::close(fd);
        return -1;
    }
    uint64_t entry = 0;
    if (::read(fd, &entry, sizeof(entry)) != ssize_t(sizeof(entry))) {
        printf("read %s failed\n", kPagemap);
        ::close(fd);
        return -1;
    }
    ::close(fd);
    // Bit 63 says the page is in memory; without it there is no frame number to use, and *phys
    // stays untouched.
    if (!(entry & (uint64_t(1) << 63))) {
        printf("page is not present\n");
        return -1;
    }
    // Frame number times page size plus the offset within the page: frame 0x40000 and offset 0x345
    // give 0x40000345.
    const uint32_t frame = uint32_t(entry & 0xFFFFFFFFu);
    *phys = (unsigned long)(uint32_t(frame * uint32_t(page) + uint32_t(vir % (unsigned long)page)));
    return 0;
}
