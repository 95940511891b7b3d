// Device engine of cedarxutil: the board's hardware video encoder, reading
// the camera buffer in place by physical address.
#include "capture/cedarxutil.h"

#include <QDebug>

#include <cstdint>
#include <cstring>

// Entry points of the board's encoder libraries, declared from the calls
// this engine makes; the records carry the fields it fills or reads.
extern "C" {

struct CdcMemOps
{
    int (*open)();
    void (*close)();
};

struct CdcBaseConfig
{
    uint32_t inputWidth;
    uint32_t inputHeight;
    uint32_t outputWidth;
    uint32_t outputHeight;
    uint32_t stride;
    uint32_t inputFormat;
    CdcMemOps* memOps;
    uint32_t reserved[16];
};

// One frame as luma and chroma, each by physical and by virtual address; the physical ones are 32
// bits wide.
struct CdcInputBuffer
{
    uint32_t phyY;
    uint32_t phyC;
    unsigned char* virY;
    unsigned char* virC;
    uint32_t reserved[32];
};

// One encoded frame in up to two pieces. GetOneBitstreamFrame fills the record, and the same
// record goes back through FreeOneBitStreamFrame.
struct CdcOutputBuffer
{
    uint32_t size0;
    uint32_t size1;
    unsigned char* data0;
    unsigned char* data1;
    uint32_t reserved[16];
};

struct CdcHeader
{
    unsigned char* data;
    uint32_t length;
};

CdcMemOps* MemAdapterGetOpsS();
void* VideoEncCreate(int codec);
int VideoEncSetParameter(void* encoder, int index, void* value);
int VideoEncGetParameter(void* encoder, int index, void* value);
int VideoEncInit(void* encoder, CdcBaseConfig* config);
int FlushCacheAllocInputBuffer(void* encoder, CdcInputBuffer* buffer);
int AddOneInputBuffer(void* encoder, CdcInputBuffer* buffer);
int VideoEncodeOneFrame(void* encoder);
int AlreadyUsedInputBuffer(void* encoder, CdcInputBuffer* buffer);
int GetOneBitstreamFrame(void* encoder, CdcOutputBuffer* buffer);
int FreeOneBitStreamFrame(void* encoder, CdcOutputBuffer* buffer);
void VideoEncDestroy(void* encoder);
}

// State of one open encoder. The output record stays here between engineEncode and engineRelease,
// so only one encoded frame can be outstanding at a time.
struct cedarxutil::Engine
{
    void* handle = nullptr;
    CdcMemOps* memOps = nullptr;
    CdcBaseConfig config;
    CdcInputBuffer input;
    CdcOutputBuffer output;
    uint32_t h264Param[12];
};

// Opens the memory adapter, creates the encoder, sets its parameters and then initialises it with
// the frame sizes. m_pEngine is assigned only at the end, and callers enter with it null, so after
// a failure it is still null.
bool cedarxutil::engineStart()
{
    auto* e = new Engine;
    std::memset(&e->config, 0, sizeof(e->config));
    e->memOps = MemAdapterGetOpsS();
    if (!e->memOps) {
        qDebug("MemAdapterGetOpsS failed\n");
        delete e;
        return false;
    }
    e->memOps->open();
    qDebug("CdcMemOpened\n");
    e->handle = VideoEncCreate(0);
    qDebug("VideoEncCreate\n");
    if (!e->handle) {
        // The adapter was opened above, so this exit has to close it; the exit before it had
        // nothing open yet.
        e->memOps->close();
        delete e;
        return false;
    }

    uint32_t zero = 0;
    const uint32_t block[12] = {100, 31, 1, 45, 15, 10, 3145728, 30, 0, 0, 50, 55};
    // The block is kept in the engine record, so the pointer handed to the encoder stays valid
    // until engineClose.
    std::memcpy(e->h264Param, block, sizeof(block));
    uint32_t fixQp[4] = {5, 0, 8, 5};
    uint32_t frameBytes = 6963200;
    uint32_t bufferBytes = 3686400;
    VideoEncSetParameter(e->handle, 260, &zero);
    VideoEncSetParameter(e->handle, 22, e->h264Param);
    VideoEncSetParameter(e->handle, 3, &zero);
    VideoEncSetParameter(e->handle, 264, fixQp);
    VideoEncSetParameter(e->handle, 18, &zero);
    VideoEncSetParameter(e->handle, 263, &zero);
    VideoEncSetParameter(e->handle, 15, &frameBytes);
    VideoEncSetParameter(e->handle, 517, &bufferBytes);

    e->config.inputWidth = uint32_t(m_nSrcWidth);
    e->config.inputHeight = uint32_t(m_nSrcHeight);
    e->config.outputWidth = uint32_t(m_nDstWidth);
    e->config.outputHeight = uint32_t(m_nDstHeight);
    // Rows are packed without padding, which agrees with engineEncode placing the chroma at width
    // x height.
    e->config.stride = uint32_t(m_nSrcWidth);
    e->config.inputFormat = 0;
    e->config.memOps = e->memOps;
    VideoEncInit(e->handle, &e->config);
    m_pEngine = e;
    return true;
}

// Undoes engineStart in reverse: the encoder goes before the memory adapter it was configured
// with. m_pEngine must not be null on entry, and is null afterwards.
void cedarxutil::engineClose()
{
    if (m_pEngine->handle)
        VideoEncDestroy(m_pEngine->handle);
    m_pEngine->handle = nullptr;
    if (m_pEngine->memOps)
        m_pEngine->memOps->close();
    delete m_pEngine;
    m_pEngine = nullptr;
}

// Hands one frame in, encodes it, takes the input back and fetches the result. On true, parts
// points into the encoder's memory and must be copied before engineRelease; on false there is no
// output to release.
bool cedarxutil::engineEncode(unsigned char* virY, unsigned char* phyY, Parts* parts)
{
    Engine* e = m_pEngine;
    const uint32_t n = uint32_t(m_nSrcWidth) * uint32_t(m_nSrcHeight);
    std::memset(&e->input, 0, sizeof(e->input));
    // phyY is a physical address carried in a pointer type: it is only converted to a number here,
    // never dereferenced.
    e->input.phyY = uint32_t(reinterpret_cast<uintptr_t>(phyY));
    // One offset serves both address spaces, so the buffer must be physically contiguous: at 1920
    // x 1080 the chroma starts 2073600 bytes after the luma.
    e->input.phyC = e->input.phyY + n;
    e->input.virY = virY;
    e->input.virC = virY + n;
    FlushCacheAllocInputBuffer(e->handle, &e->input);
    AddOneInputBuffer(e->handle, &e->input);
    VideoEncodeOneFrame(e->handle);
    AlreadyUsedInputBuffer(e->handle, &e->input);
    // Cleared so that a piece the library leaves unset has length 0, which the copy loop skips.
    std::memset(&e->output, 0, sizeof(e->output));
    if (GetOneBitstreamFrame(e->handle, &e->output) == -1)
        return false;
    parts->data[0] = e->output.data0;
    parts->length[0] = int(e->output.size0);
    parts->data[1] = e->output.data1;
    parts->length[1] = int(e->output.size1);
    return true;
}

// Fetches the stream header that is written ahead of a key frame. The outputs are set only on
// true; on false the key frame goes out without a header.
bool cedarxutil::engineHeader(const unsigned char** data, int* length)
{
    // Starts empty, so a call that fills in nothing is caught by the check below.
    CdcHeader header = {nullptr, 0};
    VideoEncGetParameter(m_pEngine->handle, 23, &header);
    if (!header.data || header.length == 0)
        return false;
    *data = header.data;
    *length = int(header.length);
    return true;
}

// Returns the output of the last successful engineEncode, to be called once for each, whether the
// frame was copied or dropped.
void cedarxutil::engineRelease()
{
    FreeOneBitStreamFrame(m_pEngine->handle, &m_pEngine->output);
}
