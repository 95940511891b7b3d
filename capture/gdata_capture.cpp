// The hub's capture operations: camera, encoder, preview, queue, video file.
#include "core/gdata.h"

#include "capture/OSAL_Queue.h"
#include "capture/avilib.h"
#include "capture/cedarxutil.h"
#include "capture/disp.h"
#include "capture/h264frame.h"
#include "capture/v4l2device.h"
#include "core/devicepath.h"
#include "core/durablefile.h"

#include <QDebug>
#include <QFile>
#include <QThread>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

const char kVideoFile[] = "/tmp/pupil_video.avi";
const char kRetryFile[] = "/tmp/camera.txt";
// Largest encoded frame kept: a raw NV21 frame of 1920 x 1080 and more.
const int kMaxH264Frame = 4 * 1024 * 1024;

void freeFrame(H264Frame* frame)
{
    if (frame) {
        std::free(frame->data);
        std::free(frame);
    }
}

// memcpy that writes around the cache where the processor can.
void streamCopy(unsigned char* dst, const unsigned char* src, size_t n)
{
#if defined(__SSE2__)
    size_t done = 0;
    while (done < n && (reinterpret_cast<uintptr_t>(dst + done) & 15))
        dst[done] = src[done], ++done;
    for (; done + 64 <= n; done += 64) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + done));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + done + 16));
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + done + 32));
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + done + 48));
        _mm_stream_si128(reinterpret_cast<__m128i*>(dst + done), a);
        _mm_stream_si128(reinterpret_cast<__m128i*>(dst + done + 16), b);
        _mm_stream_si128(reinterpret_cast<__m128i*>(dst + done + 32), c);
        _mm_stream_si128(reinterpret_cast<__m128i*>(dst + done + 48), d);
    }
    _mm_sfence();
    std::memcpy(dst + done, src + done, n - done);
#else
    std::memcpy(dst, src, n);
#endif
}

} // namespace

OSAL_QUEUE& GData::newH264QueueRecord()
{
    return *new OSAL_QUEUE{};
}

int GData::V4l2DeviceOpen()
{
    // VideoThread at start-up and the screens may both open: one at a time.
    std::lock_guard<std::mutex> lock(m_cameraMutex);
    if (m_bCameraOpened)
        return 1;
    if (m_pV4l2Device)
        closeCamera();
    m_pV4l2Device = new V4l2Device(m_nCaptureWidth, m_nCaptureHeight);
    if (m_pV4l2Device->open_device() == -1) {
        qDebug("m_pV4l2Device open_device Error!");
        return 0;
    }
    m_pV4l2Device->set_exposure(m_nExposure);
    m_pV4l2Device->set_gain(m_nGain);
    if (m_pV4l2Device->start_capture() == -1) {
        qDebug("m_pV4l2Device open_device Error!");
        return 0;
    }
    if (!m_pEncoder)
        m_pEncoder = new cedarxutil(m_nEncodeWidth, m_nEncodeHeight, m_nEncodeWidth, m_nEncodeHeight);
    m_pCedarxUtil = m_pEncoder;
    m_bCameraOpened = true;
    return 1;
}

int GData::V4l2DeviceClose()
{
    std::lock_guard<std::mutex> lock(m_cameraMutex);
    closeCamera();
    return 0;
}

void GData::closeCamera()
{
    // The encoder object itself stays for the next open: a capture thread
    // may still hold it, and finds its encoder closed.
    // Taken away before it closes: a capture thread that loads it later
    // finds no encoder rather than a closing one.
    if (cedarxutil* encoder = m_pCedarxUtil.exchange(nullptr))
        encoder->CloseCedarX();
    if (m_pV4l2Device) {
        m_pV4l2Device->stop_capture();
        m_pV4l2Device->close_device();
        delete m_pV4l2Device;
        m_pV4l2Device = nullptr;
    }
}

void GData::releaseCapture()
{
    V4l2DeviceClose();
    delete m_pEncoder;
    m_pEncoder = nullptr;
    AVIFileClose();
    freeFrame(m_pH264Frame.exchange(nullptr));
    while (auto* frame = static_cast<H264Frame*>(OSAL_Dequeue(&m_queueH264)))
        freeFrame(frame);
    OSAL_QueueTerminate(&m_queueH264);
    delete &m_queueH264;
    std::free(m_pH264Buf);
    m_pH264Buf = nullptr;
}

int GData::V4l2DevicePullFrame()
{
    if (!m_pV4l2Device)
        return 0;
    void* vir = nullptr;
    void* phys = nullptr;
    int marker = 0;
    int length = 0;
    if (m_pV4l2Device->pull_frame(&vir, &phys, &marker, &length, true) != 0)
        return 0;
    m_pFrameVir = vir;
    m_pFramePhy = phys;
    m_nFrameMarker = marker;
    m_nFrameLength = length;
    return 1;
}

int GData::V4l2DevicePushFrame()
{
    if (!m_pV4l2Device)
        return -1;
    return m_pV4l2Device->push_frame();
}

int GData::getCameraRetryCount()
{
    const QByteArray path = QFile::encodeName(DevicePath::path(QLatin1String(kRetryFile)));
    const int fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return 2;
    QByteArray text;
    char chunk[256];
    for (;;) {
        const ssize_t n = ::read(fd, chunk, sizeof(chunk));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0 || text.size() > 4096)
            break;
        text.append(chunk, int(n));
    }
    ::close(fd);
    bool ok = false;
    const int count = text.trimmed().toInt(&ok, 10);
    return ok ? count : 2;
}

int GData::setCameraRetryCount(int count)
{
    const QString path = DevicePath::path(QLatin1String(kRetryFile));
    // Renamed over the old file: a link there is replaced, not followed.
    const bool ok = DurableFile::write(path, QByteArray::number(count));
    if (!ok) {
        qWarning() << "can not open file for write" << path;
        return false;
    }
    return true;
}

int GData::RAW2H264()
{
    cedarxutil* encoder = m_pCedarxUtil;
    if (!encoder || !m_pH264Buf)
        return 0;
    if (m_nH264Capacity <= 0)
        m_nH264Capacity = m_nH264Width * m_nH264Height / 2;
    auto out = [this](int bytes) -> unsigned char* {
        if (bytes <= m_nH264Capacity)
            return m_pH264Buf;
        if (bytes > kMaxH264Frame)
            return nullptr;
        void* grown = std::realloc(m_pH264Buf, size_t(bytes));
        if (!grown)
            return nullptr;
        m_pH264Buf = static_cast<unsigned char*>(grown);
        m_nH264Capacity = bytes;
        return m_pH264Buf;
    };
    unsigned char key = 0;
    int size = 0;
    const int rc = encoder->H264_proc_frame_phy(static_cast<unsigned char*>(m_pFrameVir.load()),
                                                      static_cast<unsigned char*>(m_pFramePhy.load()), out, &key,
                                                      &size);
    if (rc) {
        m_bKeyFrame = key != 0;
        m_nH264Size = size;
    }
    return rc;
}

namespace {

// Brightness and squared-difference sums of the preview pixels p in
// [from, to), each against the pixel pw + 1 places before it.
void measureRange(const unsigned char* dst, size_t from, size_t to, size_t pw, uint64_t* brightness,
                  uint64_t* squares)
{
    size_t p = from;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    __m128i sums = zero;     // two 64-bit brightness sums
    __m128i squares32 = zero;  // four 32-bit square sums: at most 2 x 65025 a step and lane
    int steps = 0;
    auto flushSquares = [&] {
        alignas(16) uint32_t lanes[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(lanes), squares32);
        *squares += uint64_t(lanes[0]) + lanes[1] + lanes[2] + lanes[3];
        squares32 = zero;
        steps = 0;
    };
    for (; p + 16 <= to; p += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + p));
        const __m128i u = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + p - pw - 1));
        sums = _mm_add_epi64(sums, _mm_sad_epu8(v, zero));
        const __m128i dlo = _mm_sub_epi16(_mm_unpacklo_epi8(u, zero), _mm_unpacklo_epi8(v, zero));
        const __m128i dhi = _mm_sub_epi16(_mm_unpackhi_epi8(u, zero), _mm_unpackhi_epi8(v, zero));
        squares32 = _mm_add_epi32(squares32, _mm_add_epi32(_mm_madd_epi16(dlo, dlo), _mm_madd_epi16(dhi, dhi)));
        // 4 x 65025 a step: 8000 steps stay below 2^31.
        if (++steps == 8000)
            flushSquares();
    }
    flushSquares();
    alignas(16) uint64_t halves[2];
    _mm_store_si128(reinterpret_cast<__m128i*>(halves), sums);
    *brightness += halves[0] + halves[1];
#endif
    for (; p < to; ++p) {
        const int d = int(dst[p - pw - 1]) - int(dst[p]);
        *brightness += dst[p];
        *squares += uint64_t(d * d);
    }
}

// Every second byte of `from`, n of them.
void takeEverySecond(const unsigned char* from, unsigned char* out, unsigned n)
{
    unsigned j = 0;
#if defined(__SSE2__)
    const __m128i low = _mm_set1_epi16(0x00FF);
    for (; j + 16 <= n; j += 16) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + 2 * size_t(j)));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + 2 * size_t(j) + 16));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + j),
                         _mm_packus_epi16(_mm_and_si128(a, low), _mm_and_si128(b, low)));
    }
#endif
    for (; j < n; ++j)
        out[j] = from[2 * size_t(j)];
}

// The preview of a w x h luma plane: every step-th pixel of every step-th
// row from the top-left corner, with its mean brightness and sharpness (the
// squared difference to the pixel one row up and one column left). When
// `copy` is given, the plane is copied there on the way, each part of it
// sampled while it is fresh in the cache.
void samplePreview(const unsigned char* src, unsigned char* copy, unsigned char* dst, unsigned w, unsigned h,
                   unsigned pw, unsigned ph, int* brightnessOut, int* sharpnessOut)
{
    const size_t n = size_t(w) * h;
    const unsigned step = pw ? w / pw : 0;
    uint64_t brightness = 0, squares = 0, count = 0;
    size_t copied = 0;  // bytes of the plane copied so far
    for (unsigned i = 0; i < ph && n; ++i) {
        const size_t rowStart = std::min<size_t>(size_t(step) * i, h - 1) * w;
        if (copy && copied < rowStart + w) {
            streamCopy(copy + copied, src + copied, rowStart + w - copied);
            copied = rowStart + w;
        }
        const unsigned char* row = src + rowStart;
        unsigned char* out = dst + size_t(i) * pw;
        // Columns past the frame's last one repeat it.
        const unsigned inside = step ? std::min<unsigned>(pw, (w - 1) / step + 1) : pw;
        if (step == 2) {
            takeEverySecond(row, out, inside);
        } else {
            for (unsigned j = 0; j < inside; ++j)
                out[j] = row[size_t(step) * j];
        }
        for (unsigned j = inside; j < pw; ++j)
            out[j] = row[w - 1];
        // Every pixel but the first row's and the second row's first one,
        // against its neighbour one row up and one column left.
        const unsigned first = i == 1 ? 1 : 0;
        if (i > 0 && pw > first) {
            measureRange(dst, size_t(i) * pw + first, size_t(i + 1) * pw, pw, &brightness, &squares);
            count += pw - first;
        }
    }
    if (copy && copied < n)
        streamCopy(copy + copied, src + copied, n - copied);
    *brightnessOut = count ? int(brightness / count) : 0;
    *sharpnessOut = count ? int(squares / count) : 0;
}

} // namespace

int GData::RAW2IMG()
{
    buildPreview(static_cast<unsigned char*>(m_pFrameVir.load()));
    return 0;
}

void GData::previewIntoDisplay(const unsigned char* src, bool copy)
{
    m_pPreviewBuf = disp_buf_vir;
    const unsigned w = unsigned(m_nCaptureWidth), h = unsigned(m_nCaptureHeight);
    int brightness = 0, sharpness = 0;
    // The copy overwrites the whole range: zeroing it first would change
    // nothing. It bypasses the cache instead of pushing the encoder's data out.
    samplePreview(src, copy ? disp_buf_vir + size_t(w) * h : nullptr, disp_buf_vir, w, h,
                  unsigned(m_nPreviewWidth), unsigned(m_nPreviewHeight), &brightness, &sharpness);
    m_nPreviewBrightness = brightness;
    m_nPreviewSharpness = sharpness;
}

bool GData::buildPreview(const unsigned char* frame)
{
    if (!disp_buf_vir || !frame)
        return false;
    previewIntoDisplay(frame, true);
    return true;
}

bool GData::copyPreviewFrame(const unsigned char* frame)
{
    if (!disp_buf_vir || !frame)
        return false;
    const size_t n = size_t(m_nCaptureWidth) * size_t(m_nCaptureHeight);
    streamCopy(disp_buf_vir + n, frame, n);
    return true;
}

bool GData::buildPreviewFromCopy()
{
    if (!disp_buf_vir)
        return false;
    previewIntoDisplay(disp_buf_vir + size_t(m_nCaptureWidth) * size_t(m_nCaptureHeight), false);
    return true;
}

int GData::convert_raw_to_img_buffer_scale(unsigned char* src, unsigned char* dst, unsigned w, unsigned h,
                                           unsigned pw, unsigned ph)
{
    // The copy overwrites the whole range: zeroing it first would change
    // nothing. Nobody reads it while frames are encoded, so it bypasses the
    // cache instead of pushing the encoder's data out.
    int brightness = 0, sharpness = 0;
    samplePreview(src, dst + size_t(w) * h, dst, w, h, pw, ph, &brightness, &sharpness);
    m_nPreviewBrightness = brightness;
    m_nPreviewSharpness = sharpness;
    return 0;
}

int GData::H264Enqueue()
{
    auto* frame = static_cast<H264Frame*>(std::malloc(sizeof(H264Frame)));
    if (!frame)
        return 0;
    frame->keyFlag = m_bKeyFrame ? 1 : 0;
    frame->size = m_nH264Size;
    frame->data = static_cast<unsigned char*>(std::malloc(size_t(std::max(frame->size, 1))));
    if (!frame->data) {
        qDebug("H264Enqueue malloc %d Failed!", frame->size);
        std::free(frame);
        return 0;
    }
    std::memcpy(frame->data, m_pH264Buf, size_t(frame->size));
    // A full queue waits for the writer; once the pass has stopped writing,
    // the frame is given up.
    while (OSAL_Queue(&m_queueH264, frame) != 0) {
        if (m_nCaptureState != CaptureRecording) {
            std::free(frame->data);
            std::free(frame);
            return 0;
        }
        QThread::usleep(1000);
    }
    {
        std::lock_guard<std::mutex> lock(m_queueWaitMutex);
    }
    m_queueFilled.notify_all();
    return 1;
}

bool GData::H264WaitForFrame(std::chrono::milliseconds timeout)
{
    std::unique_lock<std::mutex> lock(m_queueWaitMutex);
    return m_queueFilled.wait_for(lock, timeout, [this] { return OSAL_GetElemNum(&m_queueH264) > 0; });
}

int GData::H264Dequeue()
{
    auto* frame = static_cast<H264Frame*>(OSAL_Dequeue(&m_queueH264));
    // A record still unwritten is replaced, not lost.
    freeFrame(m_pH264Frame.exchange(frame));
    return frame ? 1 : 0;
}

void GData::H264Emptyqueue()
{
    while (auto* frame = static_cast<H264Frame*>(OSAL_Dequeue(&m_queueH264))) {
        qDebug("H264Dequeue ok!");
        freeFrame(frame);
    }
    // The record last taken goes too; the slot is left empty, never holding
    // a freed record.
    freeFrame(m_pH264Frame.exchange(nullptr));
    qDebug("H264Emptyqueue ok!");
}

int GData::AVIFileOpen()
{
    // The GUI thread (before a pass) and VideoThread open, VideoThread
    // writes and closes: the handle is used under one lock.
    std::lock_guard<std::mutex> lock(m_aviMutex);
    // A file still open from an earlier pass is finished first.
    if (avi_t* old = m_pAviFile.exchange(nullptr))
        AVI_close(old);
    const QByteArray path = QFile::encodeName(DevicePath::path(QLatin1String(kVideoFile)));
    avi_t* avi = AVI_open_output_file(path.constData());
    if (!avi)
        return 0;
    AVI_set_video(avi, 1920, 1080, 15.0, "H264");
    m_pAviFile = avi;
    return 1;
}

void GData::AVIFileWrite()
{
    H264Frame* frame = m_pH264Frame.exchange(nullptr);
    if (!frame)
        return;
    {
        std::lock_guard<std::mutex> lock(m_aviMutex);
        if (avi_t* avi = m_pAviFile.load()) {
            AVI_write_frame(avi, reinterpret_cast<const char*>(frame->data), frame->size, frame->keyFlag);
            if (fdatasync(avi->fdes) != 0)
                qDebug("fdatasync FAIL");
        }
    }
    freeFrame(frame);
}

int GData::AVIFileClose()
{
    std::lock_guard<std::mutex> lock(m_aviMutex);
    avi_t* avi = m_pAviFile.exchange(nullptr);
    if (!avi)
        return -1;
    return AVI_close(avi);
}
