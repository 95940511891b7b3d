#include "capture/disp.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

// Desktop display memory: plain page-aligned memory; the CPU cache needs no
// flush because nothing but the CPU touches it.
void hwd_alloc_buffer(int w, int h)
{
    video_w = w;
    video_h = h;
    const size_t len = (size_t(w) * size_t(h) + 4095) & ~size_t(4095);
    if (disp_buf_vir && disp_buf_len == len) {
        std::memset(disp_buf_vir, 0x80, disp_buf_len);
        return;
    }
    disp_buf_len = len;
    void* vir = std::aligned_alloc(4096, disp_buf_len);
    if (!vir) {
        printf("mmap error\n");
        fflush(stdout);
        exit(1);
    }
    disp_buf_vir = static_cast<unsigned char*>(vir);
    std::memset(disp_buf_vir, 0x80, disp_buf_len);
    unsigned long phys = 0;
    if (mem_addr_vir2phy(reinterpret_cast<unsigned long>(disp_buf_vir), &phys) == 0)
        disp_buf_phy = phys;
}

int flush_dcache(char*, int)
{
    return 0;
}
