/*
 * Writes an AVI file front to back, with the header area filled in twice. Opening reserves the
 * area with zeros, AVI_set_video puts a provisional header there, each frame appends a chunk and
 * an index entry held in memory, and AVI_close appends the index and rewrites the header with the
 * real sizes. The avi_t carries all the state between calls; its pos is the end of the last
 * complete chunk, so a failed frame leaves it unchanged. Set the video format before closing,
 * since the final header is built from it.
 */
#include "capture/avilib.h"

#include "core/fdwrite.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

// Stored on failure only: no call here sets it back to zero, so look at a call's return value
// first where it has one.
int AVI_errno = 0;

// Indexed by the AVI_ERR codes, so the order must follow that enum; the last text stands one past
// its highest code, 13.
const char* const avi_errors[15] = {
    "avilib - No Error",
    "avilib - AVI file size limit reached",
    "avilib - Error opening AVI file",
    "avilib - Error reading from AVI file",
    "avilib - Error writing to AVI file",
    "avilib - Error writing index (file may still be useable)",
    "avilib - Error closing AVI file",
    "avilib - Operation (read/write) not permitted",
    "avilib - Out of memory (malloc failed)",
    "avilib - Not an AVI file",
    "avilib - AVI file has no header list (corrupted?)",
    "avilib - AVI file has no MOVI list (corrupted?)",
    "avilib - AVI file has no video data",
    "avilib - operation needs an index",
    "avilib - Unkown Error",
};

namespace {

// Counted in entries of 16 bytes, so each growth adds 64 KiB.
const int kIndexStep = 4096;
const uint32_t kKeyFrameFlag = 0x10;
// Equals AVI_MAX_LEN - 2044, the movie list size AVI_close would compute if the frames reached the
// largest length.
const uint32_t kProvisionalSize = 0xFEFFF003;

using FdWrite::writeAll;

// RIFF numbers are little-endian; storing byte by byte gives that on any host. 2048 becomes 00 08
// 00 00.
void put32(unsigned char* p, uint32_t v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
    p[3] = uint8_t(v >> 24);
}

void put16(unsigned char* p, uint16_t v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}

void putTag(unsigned char* p, const char* tag)
{
    std::memcpy(p, tag, 4);
}

// A cursor over a buffer the caller owns. Nothing checks the bounds, so the fields written must
// add up to no more than AVI_HEADERBYTES.
struct HeaderWriter
{
    unsigned char* base;
    int at = 0;
    void tag(const char* t) { putTag(base + at, t); at += 4; }
    void u32(uint32_t v) { put32(base + at, v); at += 4; }
    void u16(uint16_t v) { put16(base + at, v); at += 2; }
    void raw(const char* four) { std::memcpy(base + at, four, 4); at += 4; }
    void zeros(int n) { std::memset(base + at, 0, size_t(n)); at += n; }
};

// The 2048-byte header area. provisional: written at creation, before any
// frame (no INFO list, the largest sizes); else the final header.
void buildHeader(const avi_t* avi, unsigned char* out, bool provisional, uint32_t flags, uint32_t riffSize,
                 uint32_t moviSize)
{
    std::memset(out, 0, AVI_HEADERBYTES);
    HeaderWriter w{out};
    const bool hasRate = avi->fps >= 0.001;
    // Rounded to the nearest microsecond: 15 frames a second give 66667. A rate below 0.001 yields
    // 0 and avoids the division.
    const uint32_t usPerFrame = hasRate ? uint32_t(int(1000000.0 / avi->fps + 0.5)) : 0;
    const uint32_t rate = hasRate ? uint32_t(int(avi->fps * 1000000.0 + 0.5)) : 0;
    const uint32_t frames = provisional ? 0 : uint32_t(avi->video_frames);

    w.tag("RIFF");
    w.u32(riffSize);
    w.tag("AVI ");
    w.tag("LIST");
    // List sizes are fixed by hand and must change with the fields: 4 for the tag, 64 for avih and
    // 124 for the stream list make 192.
    w.u32(192);
    w.tag("hdrl");
    w.tag("avih");
    w.u32(56);
    w.u32(usPerFrame);
    w.u32(0);
    w.u32(0);
    w.u32(flags);
    // Lands at byte 48 of the file, where a reader can pick up the frame count directly.
    w.u32(frames);
    w.u32(0);
    w.u32(uint32_t(avi->anum + 1));
    w.u32(0);
    w.u32(uint32_t(avi->width));
    w.u32(uint32_t(avi->height));
    w.zeros(16);

    w.tag("LIST");
    // 4 for the tag, 64 for strh with its chunk header and 48 for strf make 116.
    w.u32(116);
    w.tag("strl");
    w.tag("strh");
    w.u32(56);
    w.tag("vids");
    w.raw(avi->compressor);
    w.u32(0);
    w.u32(0);
    w.u32(0);
    // Scale and rate: the frame rate is rate / 1000000, which keeps fractional rates.
    w.u32(1000000);
    w.u32(rate);
    w.u32(0);
    w.u32(frames);
    w.u32(0);
    w.u32(0xFFFFFFFFu);
    w.u32(0);
    w.zeros(8);
    w.tag("strf");
    w.u32(40);
    w.u32(40);
    w.u32(uint32_t(avi->width));
    w.u32(uint32_t(avi->height));
    w.u16(1);
    w.u16(24);
    w.raw(avi->compressor);
    w.u32(uint32_t(avi->width) * uint32_t(avi->height) * 3u);
    w.zeros(16);

    if (!provisional) {
        w.tag("LIST");
        w.u32(76);
        w.tag("INFO");
        w.tag("ISFT");
        w.u32(64);
        w.zeros(64);
    }
    // JUNK fills the area up to the movie list at 2036.
    const uint32_t junk = uint32_t(AVI_HEADERBYTES - 12 - w.at - 8);
    // The filler absorbs the optional INFO list: 1816 bytes in the provisional header, 1732 in the
    // final one. Either way the first frame chunk starts at 2048.
    w.tag("JUNK");
    w.u32(junk);
    w.zeros(int(junk));

    w.tag("LIST");
    w.u32(moviSize);
    w.tag("movi");
}

// Leaves the file offset at the end of the header area; a caller that goes on writing has to seek.
bool writeHeaderArea(const avi_t* avi, const unsigned char* header)
{
    if (lseek(avi->fdes, 0, SEEK_SET) != 0)
        return false;
    return writeAll(avi->fdes, header, AVI_HEADERBYTES);
}

} // namespace

// Returns null with AVI_errno set on failure. An existing file is not truncated here; AVI_close
// cuts off what remains of its old contents.
avi_t* AVI_open_output_file(const char* filename)
{
    auto* avi = static_cast<avi_t*>(std::calloc(1, sizeof(avi_t)));
    if (!avi) {
        AVI_errno = AVI_ERR_NO_MEM;
        return nullptr;
    }
    // No link is followed: the file lives in a folder every program may write.
    avi->fdes = ::open(filename, O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (avi->fdes < 0) {
        AVI_errno = AVI_ERR_OPEN;
        std::free(avi);
        return nullptr;
    }
    unsigned char zeros[AVI_HEADERBYTES];
    std::memset(zeros, 0, sizeof(zeros));
    if (!writeAll(avi->fdes, zeros, sizeof(zeros))) {
        ::close(avi->fdes);
        AVI_errno = AVI_ERR_WRITE;
        std::free(avi);
        return nullptr;
    }
    avi->mode = AVI_MODE_WRITE;
    avi->pos = AVI_HEADERBYTES;
    return avi;
}

void AVI_set_video(avi_t* AVI, int width, int height, double fps, const char* compressor)
{
    if (!AVI || AVI->mode == AVI_MODE_READ)
        return;
    AVI->width = width;
    AVI->height = height;
    AVI->fps = fps;
    std::memset(AVI->compressor, 0, sizeof(AVI->compressor));
    // Names starting with "RGB" leave the code zero, which marks uncompressed video. At most four
    // characters are copied into the zeroed field.
    if (compressor && std::strncmp(compressor, "RGB", 3) != 0)
        std::strncpy(AVI->compressor, compressor, 4);

    unsigned char header[AVI_HEADERBYTES];
    buildHeader(AVI, header, true, 0x110 | (AVI->must_use_index ? 0x20 : 0), kProvisionalSize, kProvisionalSize);
    if (writeHeaderArea(AVI, header))
        lseek(AVI->fdes, AVI->pos, SEEK_SET);
    else
        AVI_errno = AVI_ERR_WRITE;
}

int AVI_write_frame(avi_t* AVI, const char* data, long bytes, int keyframe)
{
    if (!AVI || bytes < 0 || (bytes > 0 && !data)) {
        AVI_errno = AVI_ERR_WRITE;
        return -1;
    }
    if (AVI->mode == AVI_MODE_READ) {
        AVI_errno = AVI_ERR_NOT_PERM;
        return -1;
    }
    // Reserves room for the closing index as well as the frame. A first frame of 1000 bytes needs
    // 2048 + 8 + 1000 + 8 + 16 = 3080. Refusing before any write leaves the file ready to be
    // closed.
    if (AVI->pos + 8 + int64_t(bytes) + 8 + 16 * (int64_t(AVI->n_idx) + 1) > AVI_MAX_LEN) {
        AVI_errno = AVI_ERR_SIZELIM;
        return -1;
    }
    if (AVI->n_idx >= AVI->max_idx) {
        // The result goes to a separate pointer because a failed realloc leaves the old index
        // valid, and AVI_close still needs it.
        void* grown = std::realloc(AVI->idx, size_t(AVI->max_idx + kIndexStep) * 16);
        if (!grown) {
            AVI_errno = AVI_ERR_NO_MEM;
            return -1;
        }
        AVI->idx = static_cast<unsigned char*>(grown);
        AVI->max_idx += kIndexStep;
    }

    unsigned char head[8];
    putTag(head, "00db");
    put32(head + 4, uint32_t(bytes));
    const unsigned char pad = 0;
    // Chunks start on even offsets, so an odd length is followed by one zero byte that the stored
    // length does not count.
    const bool ok = lseek(AVI->fdes, AVI->pos, SEEK_SET) == AVI->pos && writeAll(AVI->fdes, head, 8)
                    && writeAll(AVI->fdes, data, size_t(bytes)) && (!(bytes & 1) || writeAll(AVI->fdes, &pad, 1));
    if (!ok) {
        lseek(AVI->fdes, AVI->pos, SEEK_SET);
        AVI_errno = AVI_ERR_WRITE;
        return -1;
    }

    // The entry goes in only once its chunk is in the file.
    unsigned char* e = AVI->idx + AVI->n_idx * 16;
    putTag(e, "00db");
    put32(e + 4, keyframe ? kKeyFrameFlag : 0);
    // The offset is counted from the start of the file and points at the chunk's header: 2048 for
    // the first frame.
    put32(e + 8, uint32_t(AVI->pos));
    put32(e + 12, uint32_t(bytes));
    AVI->n_idx++;
    if (bytes > AVI->max_len)
        AVI->max_len = bytes;

    AVI->last_pos = AVI->pos;
    AVI->last_len = bytes;
    // Rounds the length up to even: 5 and 6 bytes both advance pos by 14.
    AVI->pos += 8 + ((bytes + 1) & ~1L);
    AVI->video_frames++;
    return 0;
}

// Releases the handle whether it returns 0 or -1, so a non-null AVI must not be used afterwards or
// closed again.
int AVI_close(avi_t* AVI)
{
    if (!AVI) {
        AVI_errno = AVI_ERR_CLOSE;
        return -1;
    }
    int ret = 0;
    if (AVI->mode == AVI_MODE_WRITE) {
        const int64_t p0 = AVI->pos;
        unsigned char head[8];
        putTag(head, "idx1");
        put32(head + 4, uint32_t(AVI->n_idx * 16));
        bool indexOk = lseek(AVI->fdes, p0, SEEK_SET) == p0 && writeAll(AVI->fdes, head, 8)
                       && writeAll(AVI->fdes, AVI->idx, size_t(AVI->n_idx) * 16);
        int64_t end = p0 + 8 + int64_t(AVI->n_idx) * 16;
        if (!indexOk) {
            AVI_errno = AVI_ERR_WRITE_INDEX;
            ret = -1;
            // Without a complete index the file ends after the last frame; the truncation below
            // drops the partial index, and the flags no longer announce one.
            end = p0;
        }
        AVI->pos = end;

        uint32_t flags = indexOk ? 0x110 : 0x100;
        if (indexOk && AVI->must_use_index)
            flags |= 0x20;
        unsigned char header[AVI_HEADERBYTES];
        // Each size leaves out what precedes its list's contents. With one frame of 1000 bytes, p0
        // is 3056 and end is 3080, giving 3072 for RIFF and 1012 for the movie list.
        buildHeader(AVI, header, false, flags, uint32_t(end - 8), uint32_t(p0 - 2044));
        if (!writeHeaderArea(AVI, header)) {
            AVI_errno = AVI_ERR_CLOSE;
            ret = -1;
        } else if (ftruncate(AVI->fdes, off_t(end)) != 0) {
            AVI_errno = AVI_ERR_CLOSE;
            ret = -1;
        }
    }
    ::close(AVI->fdes);
    std::free(AVI->idx);
    std::free(AVI);
    return ret;
}
