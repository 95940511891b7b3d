#pragma once

#include <functional>
#include <mutex>

// The H.264 encoder of the capture path. One instance of the encoder exists
// from StartH264CedarX to CloseCedarX; encoding outside that window does
// nothing. Encoding, starting and closing never overlap (one lock).
// An instance may be opened ahead (PrepareH264CedarX) while no pass runs, so
// that starting a pass costs nothing; it encodes only once started.
// The engine behind it is chosen by the build.
class cedarxutil
{
public:
    // Gives a buffer of at least `bytes` bytes for one encoded frame, or null.
    using OutputBuffer = std::function<unsigned char*(int bytes)>;

    cedarxutil(int srcW, int srcH, int dstW, int dstH);
    ~cedarxutil();

    int StartH264CedarX();
    // Opens an instance for the next start unless one is open or ready; 1
    // when one is ready. ReleasePrepared closes a ready one that was not used.
    int PrepareH264CedarX();
    void ReleasePrepared();
    // dst holds dstW x dstH / 2 bytes; a longer frame is not written.
    int H264_proc_frame_phy(unsigned char* virY, unsigned char* phyY, unsigned char* dst, unsigned char* keyFlag,
                            int* size);
    int H264_proc_frame_phy(unsigned char* virY, unsigned char* phyY, const OutputBuffer& out,
                            unsigned char* keyFlag, int* size);
    int CloseCedarX();

    bool isStarted();

    // One encoded frame as the engine hands it out: up to two parts.
    struct Parts
    {
        const unsigned char* data[2] = {nullptr, nullptr};
        int length[2] = {0, 0};
    };

private:
    struct Engine;

    // Engine of this build.
    bool engineStart();
    void engineClose();
    bool engineEncode(unsigned char* virY, unsigned char* phyY, Parts* parts);
    bool engineHeader(const unsigned char** data, int* length);
    void engineRelease();

    int m_nSrcWidth;
    int m_nSrcHeight;
    int m_nDstWidth;
    int m_nDstHeight;
    Engine* m_pEngine = nullptr;
    Engine* m_pPrepared = nullptr;  // opened ahead, not yet started
    std::mutex m_mutex;
};
