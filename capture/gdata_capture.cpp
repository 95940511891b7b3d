// The hub's capture operations: camera, encoder, preview, queue, video file.
#include "core/gdata.h"

#include "capture/camerasession.h"
#include "capture/disp.h"
#include "capture/displaypreview.h"
#include "capture/encodedframequeue.h"
#include "capture/encoderoutput.h"
#include "capture/videofilewriter.h"
#include "core/devicepath.h"

#include <QFile>

#include <cstdlib>

namespace {

const char kVideoFile[] = "/tmp/pupil_video.avi";
const char kRetryFile[] = "/tmp/camera.txt";

// The wrapper keeps only references to the hub's members, so a fresh one for each call carries on
// with the same queue and slot.
EncodedFrameQueue frameQueue(GData& hub)
{
    return EncodedFrameQueue(hub.m_queueH264, hub.m_pH264Frame, hub.m_queueWaitMutex, hub.m_queueFilled);
}

PreviewSize previewSize(const GData& hub)
{
    return {unsigned(hub.m_nCaptureWidth), unsigned(hub.m_nCaptureHeight), unsigned(hub.m_nPreviewWidth),
            unsigned(hub.m_nPreviewHeight)};
}

DisplayPreview displayPreview(GData& hub)
{
    return DisplayPreview(disp_buf_vir, previewSize(hub),
                          {hub.m_pPreviewBuf, hub.m_nPreviewBrightness, hub.m_nPreviewSharpness});
}

} // namespace

OSAL_QUEUE& GData::newH264QueueRecord()
{
    // Up to 30 encoded frames can wait for the writer before H264Enqueue has to wait.
    return EncodedFrameQueue::newRecord(30);
}

void GData::InitData()
{
    // Twice the capture height leaves room for two w x h planes: the preview at the start of the
    // first, the copy of the luma in the second.
    hwd_alloc_buffer(m_nCaptureWidth, 2 * m_nCaptureHeight);
    if (!disp_buf_vir)
        std::exit(1);
    m_pPreviewBuf = disp_buf_vir;
    // Half a byte per pixel to begin with, 1,036,800 bytes for 1920 x 1080. RAW2H264 gives the
    // same figure as the initial capacity; the two must agree, because reserve relies on the
    // capacity to decide whether the buffer is long enough.
    m_pH264Buf = static_cast<unsigned char*>(std::malloc(size_t(m_nH264Width) * size_t(m_nH264Height) / 2));
    if (!m_pH264Buf)
        std::exit(1);
}

CameraSession GData::cameraSession()
{
    return CameraSession({m_cameraMutex, m_pV4l2Device, m_pEncoder, m_pCedarxUtil, m_bCameraOpened});
}

int GData::V4l2DeviceOpen()
{
    // VideoThread at start-up and the screens may both open: one at a time.
    return cameraSession().open(
        {m_nCaptureWidth, m_nCaptureHeight, m_nExposure, m_nGain, m_nEncodeWidth, m_nEncodeHeight});
}

int GData::V4l2DeviceClose()
{
    cameraSession().close();
    return 0;
}

// Threads that encode, queue or take frames must have ended before this runs: the queue record is
// deleted and the encoder's buffer freed. The null pointer left behind makes a later RAW2H264
// return 0.
void GData::releaseCapture()
{
    cameraSession().release();
    AVIFileClose();
    frameQueue(*this).release();
    std::free(m_pH264Buf);
    m_pH264Buf = nullptr;
}

int GData::V4l2DevicePullFrame()
{
    CameraFrame frame;
    // A failed pull returns before the stores below, so the members still describe the frame
    // pulled before.
    if (!CameraSession::pull(m_pV4l2Device, &frame))
        return 0;
    m_pFrameVir = frame.vir;
    m_pFramePhy = frame.phys;
    m_nFrameMarker = frame.marker;
    m_nFrameLength = frame.length;
    return 1;
}

int GData::V4l2DevicePushFrame()
{
    return CameraSession::push(m_pV4l2Device);
}

int GData::getCameraRetryCount()
{
    return CameraRetryFile::read(DevicePath::path(QLatin1String(kRetryFile)));
}

int GData::setCameraRetryCount(int count)
{
    return CameraRetryFile::write(DevicePath::path(QLatin1String(kRetryFile)), count);
}

int GData::RAW2H264()
{
    cedarxutil* encoder = m_pCedarxUtil;
    if (!encoder || !m_pH264Buf)
        return 0;
    // The object lasts for this call only, but a buffer grown during it stays grown: the new
    // pointer and capacity are written to the hub's members.
    EncoderOutput out(m_pH264Buf, m_nH264Capacity, m_nH264Width * m_nH264Height / 2);
    return out.encode(*encoder, static_cast<unsigned char*>(m_pFrameVir.load()),
                      static_cast<unsigned char*>(m_pFramePhy.load()), m_bKeyFrame, m_nH264Size);
}

int GData::RAW2IMG()
{
    // The result is dropped and 0 returned either way; buildPreview itself tells whether a preview
    // was made.
    buildPreview(static_cast<unsigned char*>(m_pFrameVir.load()));
    return 0;
}

bool GData::buildPreview(const unsigned char* frame)
{
    return displayPreview(*this).build(frame);
}

bool GData::copyPreviewFrame(const unsigned char* frame)
{
    return displayPreview(*this).copyFrame(frame);
}

bool GData::buildPreviewFromCopy()
{
    return displayPreview(*this).buildFromCopy();
}

int GData::convert_raw_to_img_buffer_scale(unsigned char* src, unsigned char* dst, unsigned w, unsigned h,
                                           unsigned pw, unsigned ph)
{
    // Stores the measures but leaves m_pPreviewBuf alone, so the image shown does not change. dst
    // needs 2 x w x h bytes, as the luma copy begins w x h bytes in.
    const PreviewMeasures measures = DisplayPreview::scale(src, dst, {w, h, pw, ph});
    m_nPreviewBrightness = measures.brightness;
    m_nPreviewSharpness = measures.sharpness;
    return 0;
}

int GData::H264Enqueue()
{
    // A full queue waits for the writer; once the pass has stopped writing,
    // the frame is given up.
    return frameQueue(*this).enqueue(m_pH264Buf, m_nH264Size, m_bKeyFrame,
                                     [this] { return m_nCaptureState == CaptureRecording; });
}

bool GData::H264WaitForFrame(std::chrono::milliseconds timeout)
{
    return frameQueue(*this).waitForFrame(timeout);
}

int GData::H264Dequeue()
{
    // First half of a write: the record waits in m_pH264Frame until AVIFileWrite collects it.
    return frameQueue(*this).take();
}

void GData::H264Emptyqueue()
{
    frameQueue(*this).empty();
}

int GData::AVIFileOpen()
{
    // The GUI thread (before a pass) and VideoThread open, VideoThread
    // writes and closes: the handle is used under one lock.
    const QByteArray path = QFile::encodeName(DevicePath::path(QLatin1String(kVideoFile)));
    return VideoFileWriter(m_pAviFile, m_aviMutex).open(path);
}

void GData::AVIFileWrite()
{
    // Emptying the slot first makes the record this call's own, so an H264Emptyqueue or
    // H264Dequeue running meanwhile cannot free it during the write. A second call without a
    // dequeue in between finds null and writes nothing.
    H264Frame* frame = frameQueue(*this).takeOver();
    if (!frame)
        return;
    VideoFileWriter(m_pAviFile, m_aviMutex).write(*frame);
    EncodedFrameQueue::freeFrame(frame);
}

int GData::AVIFileClose()
{
    return VideoFileWriter(m_pAviFile, m_aviMutex).close();
}
