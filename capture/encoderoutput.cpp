/*
 * Gives the encoder an output buffer that grows on demand. encode passes reserve as a callback,
 * and reserve reallocates the owner's buffer, storing the new pointer and capacity through the
 * references, so the growth outlasts this object.
 */
#include "capture/encoderoutput.h"

#include "capture/cedarxutil.h"

#include <cstdlib>

namespace {
// Largest encoded frame kept: a raw NV21 frame of 1920 x 1080 and more.
const int kMaxFrame = 4 * 1024 * 1024;
} // namespace

EncoderOutput::EncoderOutput(unsigned char*& buffer, int& capacity, int initialCapacity)
    : m_buffer(buffer)
    , m_capacity(capacity)
{
    if (m_capacity <= 0)
        m_capacity = initialCapacity;
}

unsigned char* EncoderOutput::reserve(int bytes)
{
    if (bytes <= m_capacity)
        return m_buffer;
    if (bytes > kMaxFrame)
        return nullptr;
    // When realloc fails, the old block stays valid and both members keep their values. When it
    // succeeds the block may have moved, so earlier copies of the pointer are dead.
    void* grown = std::realloc(m_buffer, size_t(bytes));
    if (!grown)
        return nullptr;
    m_buffer = static_cast<unsigned char*>(grown);
    m_capacity = bytes;
    return m_buffer;
}

int EncoderOutput::encode(cedarxutil& encoder, unsigned char* vir, unsigned char* phys, bool& key, int& size)
{
    unsigned char keyFlag = 0;
    int written = 0;
    const int rc = encoder.H264_proc_frame_phy(vir, phys, [this](int bytes) { return reserve(bytes); }, &keyFlag,
                                               &written);
    if (rc) {
        key = keyFlag != 0;
        size = written;
    }
    return rc;
}
