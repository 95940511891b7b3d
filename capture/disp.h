#pragma once

#include <cstddef>

// Display memory: one physically contiguous buffer for the preview image and
// the copy of the previewed luma plane, allocated once at start-up.
extern unsigned char* disp_buf_vir;
extern unsigned long disp_buf_phy;
extern size_t disp_buf_len;
extern int disp_ionfd;
extern int video_w;
extern int video_h;

// Allocates, maps and fills (0x80) w x h bytes, raised to whole 4096-byte
// pages. Any failure prints its text and ends the process with exit code 1.
void hwd_alloc_buffer(int w, int h);

// Flushes the CPU data cache for [start, start + len).
int flush_dcache(char* start, int len);

// Physical address of a mapped virtual address of this process; 0 or -1.
int mem_addr_vir2phy(unsigned long vir, unsigned long* phys);
