#pragma once

#include <cstdint>

// Writer of RIFF AVI files with one video stream: a fixed 2048-byte header
// area, one "00db" chunk per frame, the "idx1" index at the end.
enum { AVI_MODE_WRITE = 0, AVI_MODE_READ = 1 };

// Errors of the last call (AVI_errno).
enum {
    AVI_ERR_NONE = 0,
    AVI_ERR_SIZELIM = 1,
    AVI_ERR_OPEN = 2,
    AVI_ERR_READ = 3,
    AVI_ERR_WRITE = 4,
    AVI_ERR_WRITE_INDEX = 5,
    AVI_ERR_CLOSE = 6,
    AVI_ERR_NOT_PERM = 7,
    AVI_ERR_NO_MEM = 8,
    AVI_ERR_NO_AVI = 9,
    AVI_ERR_NO_HDRL = 10,
    AVI_ERR_NO_MOVI = 11,
    AVI_ERR_NO_VIDS = 12,
    AVI_ERR_NO_IDX = 13,
};

extern int AVI_errno;
extern const char* const avi_errors[15];

// Largest file the writer makes.
const int64_t AVI_MAX_LEN = 0xFEFFF7FF;
const int AVI_HEADERBYTES = 2048;

struct avi_t
{
    int fdes;
    int mode;
    int width;
    int height;
    double fps;
    char compressor[8];
    int64_t pos;
    unsigned char* idx;     // 16-byte entries
    long n_idx;
    long max_idx;
    long max_len;
    long video_frames;
    int64_t last_pos;
    long last_len;
    int anum;
    int must_use_index;
};

avi_t* AVI_open_output_file(const char* filename);
void AVI_set_video(avi_t* AVI, int width, int height, double fps, const char* compressor);
int AVI_write_frame(avi_t* AVI, const char* data, long bytes, int keyframe);
int AVI_close(avi_t* AVI);
