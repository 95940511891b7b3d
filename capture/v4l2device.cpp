/*
 * Captures NV21 frames from a V4L2 camera through buffers shared with the driver by mmap.
 * open_device agrees on the format and maps the buffers, and start_capture queues them and starts
 * the stream. After that pull_frame and push_frame alternate: the first takes a filled buffer and
 * notes its index in m_nCurrentIndex, the second queues that buffer again. stop_capture and
 * close_device undo the setup in reverse order. Repeated dequeue failures make pull_frame ask for
 * the application to exit.
 */
#include "capture/v4l2device.h"

#include "capture/disp.h"
#include "capture/videosyscalls.h"
#include "core/devicepath.h"
#include "core/gdata.h"

#include <QCoreApplication>
#include <QDebug>
#include <QMetaObject>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <linux/videodev2.h>
#include <sys/mman.h>

namespace {

const int kCameraNumber = 0;
const char kVideoDevice[] = "/dev/video";

void logFormat(const v4l2_format& fmt)
{
    // The four-character code holds its first character in the lowest byte, so shifting upwards
    // prints NV21 in reading order.
    const uint32_t pf = fmt.fmt.pix.pixelformat;
    qDebug("fmt.type:\t\t%d", int(fmt.type));
    qDebug("pix.pixelformat:\t%c%c%c%c", char(pf & 0xFF), char((pf >> 8) & 0xFF), char((pf >> 16) & 0xFF),
           char((pf >> 24) & 0xFF));
    qDebug("pix.height:\t\t%d", int(fmt.fmt.pix.height));
    qDebug("pix.width:\t\t%d", int(fmt.fmt.pix.width));
    qDebug("pix.field:\t\t%d", int(fmt.fmt.pix.field));
}

// Repeats a request that a signal interrupted. Other errors return -1 with errno as the driver
// left it.
int xioctl(int fd, unsigned long request, void* arg)
{
    int rc;
    do {
        rc = videoSyscalls()->ioctl(fd, request, arg);
    } while (rc == -1 && errno == EINTR);
    return rc;
}

} // namespace

V4l2Device::V4l2Device(int width, int height)
    : m_nWidth(width)
    , m_nHeight(height)
{
}

// Unmaps and closes nothing; close_device has to be called before the object goes away.
V4l2Device::~V4l2Device() = default;

// Returns 0 when the camera is ready for start_capture, or -1 at the first step that fails.
// Earlier steps are not undone on failure: close_device releases the descriptor and the buffers
// mapped so far.
int V4l2Device::open_device()
{
    VideoSyscalls* sys = videoSyscalls();
    const QByteArray path = (DevicePath::path(QLatin1String(kVideoDevice)) + QString::number(kCameraNumber)).toLocal8Bit();
    // With O_NONBLOCK a dequeue returns at once when no frame is waiting; the waiting is done by
    // select in pull_frame.
    m_nFd = sys->open(path.constData(), O_RDWR | O_NONBLOCK);
    if (m_nFd < 0) {
        qDebug("open_device FAIL");
        return -1;
    }
    qDebug("open_device OK [%d]", kCameraNumber);

    v4l2_capability cap;
    std::memset(&cap, 0, sizeof(cap));
    if (xioctl(m_nFd, VIDIOC_QUERYCAP, &cap) == -1) {
        qDebug("Error opening device %s: unable to query device.", kVideoDevice);
        return -1;
    }
    qDebug("driver:\t\t%s", reinterpret_cast<const char*>(cap.driver));
    qDebug("card:\t\t%s", reinterpret_cast<const char*>(cap.card));
    qDebug("bus_info:\t\t%s", reinterpret_cast<const char*>(cap.bus_info));
    qDebug("version:\t\t%d", int(cap.version));
    qDebug("capabilities:\t\t%x", cap.capabilities);
    if (!(cap.capabilities & V4L2_CAP_VIDEO_CAPTURE)) {
        qDebug("Device %s: NOT supports capture.", kVideoDevice);
        return -1;
    }
    qDebug("Device %s: supports capture.", kVideoDevice);
    if (!(cap.capabilities & V4L2_CAP_STREAMING)) {
        qDebug("Device %s: NOT supports streaming.", kVideoDevice);
        return -1;
    }
    qDebug("Device %s: supports streaming.", kVideoDevice);

    qDebug("Support format:");
    v4l2_fmtdesc desc;
    std::memset(&desc, 0, sizeof(desc));
    desc.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    // The driver ends the list by refusing the first index past its last format. The list is only
    // logged.
    while (xioctl(m_nFd, VIDIOC_ENUM_FMT, &desc) == 0) {
        qDebug("\t%d.%s", int(desc.index) + 1, reinterpret_cast<const char*>(desc.description));
        desc.index++;
    }

    int input = 0;
    if (xioctl(m_nFd, VIDIOC_S_INPUT, &input) == -1) {
        qDebug("Unable to set input");
        return -1;
    }

    qDebug("set format...");
    v4l2_format fmt;
    std::memset(&fmt, 0, sizeof(fmt));
    fmt.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    fmt.fmt.pix.width = uint32_t(m_nWidth);
    fmt.fmt.pix.height = uint32_t(m_nHeight);
    fmt.fmt.pix.pixelformat = V4L2_PIX_FMT_NV21;
    fmt.fmt.pix.field = V4L2_FIELD_ANY;
    logFormat(fmt);
    if (xioctl(m_nFd, VIDIOC_S_FMT, &fmt) == -1) {
        qDebug("Unable to set format");
        return -1;
    }
    qDebug("\nget format...");
    // A driver may adjust the requested format and still report success, so the format in force is
    // read back and compared below.
    std::memset(&fmt, 0, sizeof(fmt));
    fmt.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    if (xioctl(m_nFd, VIDIOC_G_FMT, &fmt) == -1) {
        qDebug("Unable to get format");
        return -1;
    }
    logFormat(fmt);
    // The rest of the system reads frames as width x height NV21.
    if (fmt.fmt.pix.width != uint32_t(m_nWidth) || fmt.fmt.pix.height != uint32_t(m_nHeight)
        || fmt.fmt.pix.pixelformat != V4L2_PIX_FMT_NV21) {
        qDebug("Format not granted");
        return -1;
    }

    v4l2_streamparm parm;
    std::memset(&parm, 0, sizeof(parm));
    parm.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    // Asks for 1/30 s per frame. The rate read back is logged but not compared, so a driver that
    // settles on another rate is accepted.
    parm.parm.capture.timeperframe.numerator = 1;
    parm.parm.capture.timeperframe.denominator = 30;
    if (xioctl(m_nFd, VIDIOC_S_PARM, &parm) == -1) {
        qDebug("Unable to set frame rate");
        return -1;
    }
    if (xioctl(m_nFd, VIDIOC_G_PARM, &parm) == -1) {
        qDebug("Unable to get frame rate");
        return -1;
    }
    qDebug("numerator:%d\ndenominator:%d", int(parm.parm.capture.timeperframe.numerator),
           int(parm.parm.capture.timeperframe.denominator));

    // Reading both controls is part of opening: a camera without gain or exposure control is
    // refused here.
    int value = 0;
    if (getControl(V4L2_CID_GAIN, &value) == -1) {
        qDebug("Unable to get gain control");
        return -1;
    }
    qDebug("get gain_ctrl:%d\n", value);
    if (getControl(V4L2_CID_EXPOSURE, &value) == -1) {
        qDebug("Unable to get exposure control");
        return -1;
    }
    qDebug("get exposure_ctrl:%d\n", value);

    v4l2_requestbuffers req;
    std::memset(&req, 0, sizeof(req));
    req.count = uint32_t(m_nBufferCount);
    req.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    req.memory = V4L2_MEMORY_MMAP;
    if (xioctl(m_nFd, VIDIOC_REQBUFS, &req) == -1) {
        qDebug("ioctl VIDIOC_REQBUFS fail");
        return -1;
    }
    // The driver may grant another number than was asked for. With at least two buffers it can
    // fill one while the other is being read.
    if (req.count < 2 || req.count > 5) {
        qDebug("ioctl VIDIOC_REQBUFS error");
        return -1;
    }
    // From here on the granted count bounds the table, the queueing loop and the index check in
    // pull_frame.
    m_nBufferCount = int(req.count);

    // Zeroed memory matters: when a later step fails, close_device recognises the entries that
    // were never mapped by their null start.
    m_pBuffers = static_cast<Buffer*>(std::calloc(size_t(m_nBufferCount), sizeof(Buffer)));
    if (!m_pBuffers) {
        qDebug("calloc error");
        return -1;
    }

    // NV21 takes one byte of luma per pixel and half a byte of chroma: 1280 x 720 needs 1382400
    // bytes.
    const uint32_t frameBytes = uint32_t(m_nWidth) * uint32_t(m_nHeight) * 3 / 2;
    for (int i = 0; i < m_nBufferCount; ++i) {
        v4l2_buffer buf;
        std::memset(&buf, 0, sizeof(buf));
        buf.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        buf.memory = V4L2_MEMORY_MMAP;
        buf.index = uint32_t(i);
        if (xioctl(m_nFd, VIDIOC_QUERYBUF, &buf) == -1) {
            qDebug("ioctl VIDIOC_QUERYBUF error");
            return -1;
        }
        // The encoder and the preview read a whole NV21 frame from the buffer.
        if (buf.length < frameBytes) {
            qDebug("Buffer too short");
            return -1;
        }
        m_pBuffers[i].length = buf.length;
        // The offset from VIDIOC_QUERYBUF is a token that tells the driver which buffer to map,
        // not a position in a file.
        void* start = sys->mmap(nullptr, buf.length, PROT_READ | PROT_WRITE, MAP_SHARED, m_nFd, off_t(buf.m.offset));
        if (start == MAP_FAILED) {
            qDebug("mmap error");
            return -1;
        }
        // Stored only after the check, because MAP_FAILED is not null and close_device would try
        // to unmap it.
        m_pBuffers[i].start = start;
        unsigned long phys = 0;
        mem_addr_vir2phy(reinterpret_cast<unsigned long>(start), &phys);
        m_pBuffers[i].phys = uint32_t(phys);
    }
    qDebug("Open device success");
    return 0;
}

// Unmaps the buffers, frees the table and closes the descriptor. A failed munmap is logged and the
// rest goes on; the result reflects the close alone.
int V4l2Device::close_device()
{
    VideoSyscalls* sys = videoSyscalls();
    // The table is null when open_device stopped before allocating it, or after an earlier close.
    if (m_pBuffers) {
        for (int i = 0; i < m_nBufferCount; ++i) {
            if (m_pBuffers[i].start && sys->munmap(m_pBuffers[i].start, m_pBuffers[i].length) == -1)
                qDebug("munmap error");
        }
        std::free(m_pBuffers);
        m_pBuffers = nullptr;
    }
    const int rc = sys->close(m_nFd);
    // Reset even when close reports an error, so the old number is not used again.
    m_nFd = -1;
    if (rc == -1) {
        qDebug("Close device FAIL");
        return -1;
    }
    qDebug("Close device success");
    return 0;
}

// Queues the whole set of buffers before the stream is switched on, so that the driver has
// somewhere to put the first frames.
int V4l2Device::start_capture()
{
    for (int i = 0; i < m_nBufferCount; ++i) {
        v4l2_buffer buf;
        std::memset(&buf, 0, sizeof(buf));
        buf.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        buf.memory = V4L2_MEMORY_MMAP;
        buf.index = uint32_t(i);
        if (xioctl(m_nFd, VIDIOC_QBUF, &buf) == -1) {
            qDebug("ioctl VIDIOC_QBUF error");
            return -1;
        }
    }
    int type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    if (xioctl(m_nFd, VIDIOC_STREAMON, &type) == -1) {
        qDebug("ioctl VIDIOC_STREAMON error");
        return -1;
    }
    qDebug("Start capture......");
    return 0;
}

int V4l2Device::stop_capture()
{
    // Switching the stream off also takes the buffers out of the driver's queues; start_capture
    // queues them all again.
    int type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    if (xioctl(m_nFd, VIDIOC_STREAMOFF, &type) == -1) {
        qDebug("ioctl VIDIOC_STREAMOFF error");
        return -1;
    }
    return 0;
}

// Waits up to 2 s for a frame and returns 0 with its buffer, or -1. The buffer stays out of the
// driver's queue until push_frame, so its contents hold still until then. The marker is set for
// each good frame; vir, phys and length are written only when fill is true.
int V4l2Device::pull_frame(void** vir, void** phys, int* marker, int* length, bool fill)
{
    // Static, so the count carries over between calls and is shared by all V4l2Device objects.
    static int qbuf_error_count = 0;
    // The retry count is spent at most once: the exit takes a moment to come.
    static bool restartRequested = false;

    fd_set fds;
    FD_ZERO(&fds);
    // FD_SET with a number outside 0 to FD_SETSIZE - 1 would write outside the set.
    if (m_nFd >= 0 && m_nFd < FD_SETSIZE)
        FD_SET(m_nFd, &fds);
    timeval tv;
    tv.tv_sec = 2;
    tv.tv_usec = 0;
    // A timeout returns 0, not -1, and goes on to the dequeue. That fails at once on the
    // non-blocking descriptor, so a silent camera is counted as an error below.
    if (videoSyscalls()->select(m_nFd + 1, &fds, nullptr, nullptr, &tv) == -1) {
        qDebug("ioctl select error");
        return -1;
    }

    v4l2_buffer buf;
    std::memset(&buf, 0, sizeof(buf));
    buf.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    buf.memory = V4L2_MEMORY_MMAP;
    const bool ok = xioctl(m_nFd, VIDIOC_DQBUF, &buf) == 0;
    // An index the table does not hold is as bad as no frame at all.
    if (ok && m_pBuffers && buf.index < uint32_t(m_nBufferCount)) {
        *marker = int(buf.reserved);
        // One good frame clears the count, so the restart needs two failures in a row.
        qbuf_error_count = 0;
        if (fill) {
            *vir = m_pBuffers[buf.index].start;
            *length = int(m_pBuffers[buf.index].length);
            *phys = reinterpret_cast<void*>(uintptr_t(m_pBuffers[buf.index].phys));
        }
        // push_frame takes the buffer to give back from here, so a second pull before it would
        // lose the first index.
        m_nCurrentIndex = int(buf.index);
        return 0;
    }

    qDebug("ioctl VIDIOC_DQBUF error");
    ++qbuf_error_count;
    if (qbuf_error_count >= 2) {
        qDebug("too much VIDIOC_DQBUF error, restart device");
        // Each restart uses up one retry: with 3 left, 2 is stored before the exit is requested.
        // With 0 left, calls go on returning -1 and the application keeps running.
        const int n = g_pData->getCameraRetryCount();
        qDebug("RetryCount: %d", n);
        if (n > 0 && !restartRequested) {
            g_pData->setCameraRetryCount(n - 1);
            qbuf_error_count = 0;
            restartRequested = true;
            requestCameraRestart();
        }
    }
    return -1;
}

// Hands the buffer of the last pull back to the driver, which may then overwrite it, so the frame
// must no longer be in use. The index stays set afterwards: call this once for each pulled frame.
int V4l2Device::push_frame()
{
    if (m_nCurrentIndex < 0) {
        qDebug("push_frame error");
        return -1;
    }
    v4l2_buffer buf;
    std::memset(&buf, 0, sizeof(buf));
    buf.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    buf.memory = V4L2_MEMORY_MMAP;
    buf.index = uint32_t(m_nCurrentIndex);
    if (xioctl(m_nFd, VIDIOC_QBUF, &buf) == -1) {
        qDebug("ioctl VIDIOC_QBUF error");
        return -1;
    }
    return 0;
}

int V4l2Device::setControl(unsigned id, int value)
{
    v4l2_control ctrl;
    std::memset(&ctrl, 0, sizeof(ctrl));
    ctrl.id = id;
    ctrl.value = value;
    return xioctl(m_nFd, VIDIOC_S_CTRL, &ctrl);
}

// On failure returns -1 and leaves value as it was.
int V4l2Device::getControl(unsigned id, int* value)
{
    v4l2_control ctrl;
    std::memset(&ctrl, 0, sizeof(ctrl));
    ctrl.id = id;
    if (xioctl(m_nFd, VIDIOC_G_CTRL, &ctrl) == -1)
        return -1;
    *value = ctrl.value;
    return 0;
}

int V4l2Device::setNamedControl(unsigned id, const char* name, int value)
{
    if (setControl(id, value) == -1) {
        qDebug("Unable to set %s control", name);
        return -1;
    }
    qDebug("set %s control : %d\n", name, value);
    return 0;
}

// Returns the control's value, or -1 after logging when it cannot be read.
int V4l2Device::getNamedControl(unsigned id, const char* name)
{
    int value = 0;
    if (getControl(id, &value) == -1) {
        qDebug("Unable to get %s control", name);
        return -1;
    }
    return value;
}

int V4l2Device::set_gain(int value)
{
    return setNamedControl(V4L2_CID_GAIN, "gain", value);
}

int V4l2Device::set_exposure(int value)
{
    return setNamedControl(V4L2_CID_EXPOSURE, "exposure", value);
}

int V4l2Device::get_gain()
{
    return getNamedControl(V4L2_CID_GAIN, "gain");
}

int V4l2Device::get_exposure()
{
    return getNamedControl(V4L2_CID_EXPOSURE, "exposure");
}

// Returns without waiting for the exit. The queued call runs in the event loop of the
// application's thread, so a capture thread can ask for it; without an application object nothing
// happens.
void requestCameraRestart()
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return;
    // Exit code 1 sets this apart from a normal exit, which returns 0.
    QMetaObject::invokeMethod(app, [] { QCoreApplication::exit(1); }, Qt::QueuedConnection);
}
