/*
 * Takes an H.264 encoder engine through its life: opened for a pass or ahead of it, used frame by
 * frame, then closed. The engine functions work only on m_pEngine, so a prepared engine passes
 * through that pointer whenever it is opened or closed. For a frame, the chroma is filled, the
 * engine encodes, and header and parts are copied into a buffer the caller supplies before the
 * engine gets its output back. The methods hold m_mutex while they touch either pointer; the
 * engine functions expect it to be held.
 */
#include "capture/cedarxutil.h"

#include "capture/disp.h"

#include <QDateTime>
#include <QDebug>

#include <cstring>

cedarxutil::cedarxutil(int srcW, int srcH, int dstW, int dstH)
    : m_nSrcWidth(srcW)
    , m_nSrcHeight(srcH)
    , m_nDstWidth(dstW)
    , m_nDstHeight(dstH)
{
}

cedarxutil::~cedarxutil()
{
    // ReleasePrepared locks m_mutex itself and the mutex is not recursive, so this call must come
    // before the lock below.
    ReleasePrepared();
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_pEngine)
        engineClose();
}

int cedarxutil::StartH264CedarX()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // A pass that never closed its encoder must not leave it behind.
    if (m_pEngine)
        engineClose();
    if (m_pPrepared) {
        m_pEngine = m_pPrepared;
        m_pPrepared = nullptr;
        return 1;
    }
    return engineStart() ? 1 : 0;
}

int cedarxutil::PrepareH264CedarX()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_pPrepared)
        return 1;
    // With a pass running, engineStart would overwrite m_pEngine and the running encoder would be
    // lost.
    if (m_pEngine)
        return 0;
    // The engine opens into m_pEngine; it waits aside until started.
    const bool opened = engineStart();
    m_pPrepared = m_pEngine;
    m_pEngine = nullptr;
    return opened ? 1 : 0;
}

void cedarxutil::ReleasePrepared()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_pPrepared)
        return;
    // engineClose closes what m_pEngine points at and sets it to null, so the running engine is
    // set aside here and put back afterwards.
    Engine* running = m_pEngine;
    m_pEngine = m_pPrepared;
    m_pPrepared = nullptr;
    engineClose();
    m_pEngine = running;
}

int cedarxutil::CloseCedarX()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_pEngine)
        engineClose();
    qDebug() << "CloseCedarX" << QDateTime::currentMSecsSinceEpoch();
    return 1;
}

bool cedarxutil::isStarted()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_pEngine != nullptr;
}

int cedarxutil::H264_proc_frame_phy(unsigned char* virY, unsigned char* phyY, unsigned char* dst,
                                    unsigned char* keyFlag, int* size)
{
    // For 1920 x 1080 this is 1036800 bytes; a longer frame gets null from the lambda and is
    // dropped with result 0.
    const int capacity = m_nDstWidth * m_nDstHeight / 2;
    return H264_proc_frame_phy(
        virY, phyY, [dst, capacity](int bytes) { return bytes <= capacity ? dst : nullptr; }, keyFlag, size);
}

int cedarxutil::H264_proc_frame_phy(unsigned char* virY, unsigned char* phyY, const OutputBuffer& out,
                                    unsigned char* keyFlag, int* size)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_pEngine)
        return 0;

    // The video is grey-scale infrared luma: neutral chroma.
    const int n = m_nSrcWidth * m_nSrcHeight;
    // The chroma lies right behind the n luma bytes and is overwritten in the caller's buffer. The
    // flush after it is needed because an engine may read memory past the CPU cache.
    std::memset(virY + n, 128, size_t(n / 2));
    flush_dcache(reinterpret_cast<char*>(virY + n), n / 2);

    Parts parts;
    if (!engineEncode(virY, phyY, &parts)) {
        qDebug("GetOneBitstreamFrame error \n");
        return 0;
    }

    // After a four-byte start code, byte 4 holds the NAL unit type in its low five bits, and 5 is
    // an IDR slice: 0x65 gives 5, 0x41 gives 1.
    const bool key = parts.length[0] > 4 && (parts.data[0][4] & 0x1F) == 5;
    const unsigned char* header = nullptr;
    int headerLength = 0;
    if (key && !engineHeader(&header, &headerLength)) {
        header = nullptr;
        headerLength = 0;
    }

    // Summed in 64 bits so that the range check sees the true total before it is narrowed to int.
    const long long total = (long long)headerLength + parts.length[0] + parts.length[1];
    unsigned char* dst = total <= 0x7FFFFFFF ? out(int(total)) : nullptr;
    if (!dst) {
        qDebug("H264 frame of %lld bytes dropped", total);
        // A dropped frame still occupies the engine's output, so it is handed back here too.
        engineRelease();
        return 0;
    }
    unsigned char* p = dst;
    if (headerLength > 0) {
        std::memcpy(p, header, size_t(headerLength));
        p += headerLength;
    }
    for (int i = 0; i < 2; ++i) {
        if (parts.length[i] > 0) {
            std::memcpy(p, parts.data[i], size_t(parts.length[i]));
            p += parts.length[i];
        }
    }
    *keyFlag = key ? 1 : 0;
    *size = int(total);
    // Comes after the copies, because parts.data points into the engine's own memory.
    engineRelease();
    return 1;
}
