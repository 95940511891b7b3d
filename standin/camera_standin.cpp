/*
 * Plays a V4L2 capture device in software, answering the system calls from its own state and drawn
 * infrared frames. A buffer index travels from m_queued through m_drawing to m_done: QBUF queues
 * it, advance() exposes it when a frame is due, the drawing thread paints it, and DQBUF hands it
 * out. No timer runs; select() and DQBUF move time forward by calling advance(). m_mutex guards
 * this state and m_sceneMutex the painted scene; where both are needed, m_mutex is taken first.
 * Callers must stop streaming and unmap before they request new buffers.
 */
#include "standin/camera_standin.h"

#include "core/devicepath.h"
#include "standin/hardwarecores.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <linux/videodev2.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Limits what REQBUFS grants on the caller's count; a count set by grantBuffers() is not held to
// it.
const uint32_t kMaxBuffers = 8;
const char kLedLoop[] = "/sys/module/vfe_v4l2/parameters/led_loop";
const char kLedVal[] = "/sys/module/vfe_v4l2/parameters/led_val";
// Tremor of the scene (pixels each way) and the sensor noise (grey levels
// each way) of every frame.
const int kMargin = 8;
// Noise bytes run from 0 to 12, and the scene is painted 6 darker, so the sum centres on the
// intended grey.
const int kNoise = 6;
// A power of two, so that a mask with kNoisePlane - 1 turns any hash into a start offset within
// the plane.
const size_t kNoisePlane = size_t(1) << 20;

// Scrambles the bits so that neighbouring frame or row numbers give unrelated values, while the
// same number gives the same value again.
uint32_t mix(uint32_t x)
{
    x ^= x >> 16;
    x *= 0x7FEB352Du;
    x ^= x >> 15;
    x *= 0x846CA68Bu;
    x ^= x >> 16;
    return x;
}

// The field is cleared first and at most size - 1 characters are copied, so a long name is cut and
// still ends in a zero.
void copyName(uint8_t* dst, size_t size, const char* text)
{
    std::memset(dst, 0, size);
    std::strncpy(reinterpret_cast<char*>(dst), text, size - 1);
}

} // namespace

StandinCamera::StandinCamera() = default;

// The thread is joined with the mutex released, because it needs the mutex to see m_stop and leave
// its loop. The buffers go after the join, when nothing draws into them.
StandinCamera::~StandinCamera()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_stop = true;
    m_changed.notify_all();
    m_work.notify_all();
    lock.unlock();
    if (m_drawer.joinable())
        m_drawer.join();
    lock.lock();
    freeBuffers(lock);
    if (m_fd >= 0)
        ::close(m_fd);
}

// Reports an error as a system call does: errno is set and -1 returned.
int StandinCamera::fail(int err)
{
    errno = err;
    return -1;
}

// Looks for a failure planned by failIoctl(). A positive count is used up by one per call, so a
// count of 2 fails two calls and is then removed; a count of 0 or less fails the request for good.
bool StandinCamera::failing(unsigned long request)
{
    for (auto it = m_failIoctls.begin(); it != m_failIoctls.end(); ++it) {
        if (it->first != request)
            continue;
        // Erasing invalidates the iterator, which is why the function returns straight afterwards.
        if (it->second > 0 && --it->second == 0)
            m_failIoctls.erase(it);
        return true;
    }
    return false;
}

int StandinCamera::open(const char* path, int)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_failOpen)
        return fail(EIO);
    if (QString::fromLocal8Bit(path) != DevicePath::path(QStringLiteral("/dev/video0")))
        return fail(ENOENT);
    if (m_fd >= 0)
        return fail(EBUSY);
    // An eventfd supplies a genuine descriptor number that no other open file shares and that fits
    // an fd_set. The frames do not pass through it.
    m_fd = eventfd(0, EFD_CLOEXEC);
    if (m_fd < 0)
        return -1;
    m_stats.open = true;
    return m_fd;
}

int StandinCamera::close(int fd)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    if (fd < 0 || fd != m_fd)
        return fail(EBADF);
    // Streaming must end before freeBuffers(), which may release the mutex while it waits;
    // otherwise advance() could expose further frames meanwhile.
    m_streaming = false;
    freeBuffers(lock);
    ::close(m_fd);
    // Calls with the old descriptor fail with EBADF from here on, and open() works again.
    m_fd = -1;
    m_stats.open = false;
    m_stats.streaming = false;
    return 0;
}

// Called with the mutex held, which the wait releases for a time. Pointers handed out by mmap()
// are dead afterwards, whether or not they were unmapped.
void StandinCamera::freeBuffers(std::unique_lock<std::mutex>& lock)
{
    // Emptying the list keeps the drawing thread from taking another frame, and the new generation
    // makes it discard the one in hand.
    m_drawing.clear();
    ++m_generation;
    // The drawer writes outside the lock: let it finish its frame first.
    m_changed.wait(lock, [this] { return m_drawingNow < 0; });
    for (Buffer& b : m_buffers)
        std::free(b.memory);
    m_buffers.clear();
    m_queued.clear();
    m_done.clear();
    m_stats.mapped = 0;
}

int StandinCamera::ioctl(int fd, unsigned long request, void* arg)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    if (fd < 0 || fd != m_fd)
        return fail(EBADF);
    if (!arg)
        return fail(EFAULT);
    // Planned failures come before the request is looked at, so they leave the device state
    // unchanged.
    if (failing(request))
        return fail(EIO);

    switch (request) {
    case VIDIOC_QUERYCAP: {
        auto* cap = static_cast<v4l2_capability*>(arg);
        std::memset(cap, 0, sizeof(*cap));
        copyName(cap->driver, sizeof(cap->driver), "standin-ir");
        copyName(cap->card, sizeof(cap->card), "infrared pupil camera");
        copyName(cap->bus_info, sizeof(cap->bus_info), "platform:standin");
        cap->version = 0x00050F00;
        cap->capabilities = V4L2_CAP_VIDEO_CAPTURE | V4L2_CAP_STREAMING | V4L2_CAP_DEVICE_CAPS;
        cap->device_caps = V4L2_CAP_VIDEO_CAPTURE | V4L2_CAP_STREAMING;
        return 0;
    }
    case VIDIOC_ENUM_FMT: {
        auto* desc = static_cast<v4l2_fmtdesc*>(arg);
        // There is one format, so index 1 ends a caller's enumeration.
        if (desc->type != V4L2_BUF_TYPE_VIDEO_CAPTURE || desc->index > 0)
            return fail(EINVAL);
        // Kept aside because the memset clears the caller's index along with the rest.
        const uint32_t index = desc->index;
        std::memset(desc, 0, sizeof(*desc));
        desc->index = index;
        desc->type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        desc->pixelformat = V4L2_PIX_FMT_NV21;
        copyName(desc->description, sizeof(desc->description), "YUV 4:2:0 (NV21)");
        return 0;
    }
    case VIDIOC_S_INPUT:
        return *static_cast<int*>(arg) == 0 ? 0 : fail(EINVAL);
    case VIDIOC_S_FMT:
    case VIDIOC_G_FMT: {
        auto* f = static_cast<v4l2_format*>(arg);
        if (f->type != V4L2_BUF_TYPE_VIDEO_CAPTURE)
            return fail(EINVAL);
        if (request == VIDIOC_S_FMT) {
            // Existing buffers were sized for the current format, so it cannot change under them.
            if (m_streaming || !m_buffers.empty())
                return fail(EBUSY);
            // Held to 16 .. 4096 and rounded down to an even number, as NV21 shares one chroma
            // pair among 2 x 2 pixels: 641 becomes 640, and 5000 becomes 4096.
            m_width = std::min<uint32_t>(std::max<uint32_t>(f->fmt.pix.width, 16), 4096) & ~1u;
            m_height = std::min<uint32_t>(std::max<uint32_t>(f->fmt.pix.height, 16), 4096) & ~1u;
            m_pixfmt = V4L2_PIX_FMT_NV21;
            // A forced format overrides the request without these limits. The call still succeeds,
            // so the caller learns of it from the returned structure.
            if (m_forceFormat) {
                m_width = m_forcedWidth;
                m_height = m_forcedHeight;
                m_pixfmt = m_forcedPixfmt;
            }
        }
        std::memset(&f->fmt, 0, sizeof(f->fmt));
        f->fmt.pix.width = m_width;
        f->fmt.pix.height = m_height;
        f->fmt.pix.pixelformat = m_pixfmt;
        f->fmt.pix.field = V4L2_FIELD_NONE;
        f->fmt.pix.bytesperline = m_width;
        // Luma plus half as much chroma: 640 x 480 gives 460800 bytes.
        f->fmt.pix.sizeimage = m_width * m_height * 3 / 2;
        f->fmt.pix.colorspace = V4L2_COLORSPACE_SMPTE170M;
        return 0;
    }
    case VIDIOC_S_PARM:
    case VIDIOC_G_PARM: {
        auto* p = static_cast<v4l2_streamparm*>(arg);
        if (p->type != V4L2_BUF_TYPE_VIDEO_CAPTURE)
            return fail(EINVAL);
        // A zero denominator leaves the rate as it is; advance() divides by it.
        if (request == VIDIOC_S_PARM && p->parm.capture.timeperframe.denominator) {
            m_fpsNum = p->parm.capture.timeperframe.numerator;
            m_fpsDen = p->parm.capture.timeperframe.denominator;
        }
        // The requested rate has to be read before this clears it; the reply then carries the rate
        // in force.
        std::memset(&p->parm, 0, sizeof(p->parm));
        p->parm.capture.capability = V4L2_CAP_TIMEPERFRAME;
        p->parm.capture.timeperframe.numerator = m_fpsNum;
        p->parm.capture.timeperframe.denominator = m_fpsDen;
        return 0;
    }
    case VIDIOC_S_CTRL:
    case VIDIOC_G_CTRL: {
        auto* c = static_cast<v4l2_control*>(arg);
        // One pointer serves both directions; controls other than gain and exposure leave it null
        // and are refused.
        int* value = c->id == V4L2_CID_GAIN ? &m_gain : c->id == V4L2_CID_EXPOSURE ? &m_exposure : nullptr;
        if (!value)
            return fail(EINVAL);
        if (request == VIDIOC_S_CTRL)
            *value = c->value;
        else
            c->value = *value;
        m_stats.gain = m_gain;
        m_stats.exposure = m_exposure;
        return 0;
    }
    case VIDIOC_REQBUFS: {
        auto* r = static_cast<v4l2_requestbuffers*>(arg);
        if (r->type != V4L2_BUF_TYPE_VIDEO_CAPTURE || r->memory != V4L2_MEMORY_MMAP)
            return fail(EINVAL);
        if (m_streaming)
            return fail(EBUSY);
        // A mapped buffer is still the caller's memory, and freeing it would leave that pointer
        // dangling.
        for (const Buffer& b : m_buffers)
            if (b.mapped)
                return fail(EBUSY);
        freeBuffers(lock);
        // With a request for 4 buffers and a grant of 2, the caller gets 2. A request for 0 just
        // frees the buffers, whatever the grant.
        uint32_t count = m_grant >= 0 ? uint32_t(m_grant) : std::min(r->count, kMaxBuffers);
        if (r->count == 0)
            count = 0;
        // Rounded up to whole pages, since aligned_alloc wants a multiple of the alignment: 460800
        // bytes become 462848.
        const size_t length = (size_t(m_width) * m_height * 3 / 2 + 4095) & ~size_t(4095);
        for (uint32_t i = 0; i < count; ++i) {
            Buffer b;
            b.memory = static_cast<unsigned char*>(std::aligned_alloc(4096, length));
            if (!b.memory) {
                // Releases the buffers made so far; the failed one has not joined the list.
                freeBuffers(lock);
                return fail(ENOMEM);
            }
            // Infrared: the chroma planes are neutral.
            const size_t luma = std::min(length, size_t(m_width) * m_height);
            std::memset(b.memory, 0, luma);
            // Written once here, because renderFrame() fills just the luma plane.
            std::memset(b.memory + luma, 128, length - luma);
            b.length = length;
            m_buffers.push_back(b);
        }
        r->count = count;
        m_stats.granted = int(count);
        return 0;
    }
    case VIDIOC_QUERYBUF: {
        auto* b = static_cast<v4l2_buffer*>(arg);
        if (b->type != V4L2_BUF_TYPE_VIDEO_CAPTURE || b->index >= m_buffers.size())
            return fail(EINVAL);
        const uint32_t index = b->index;
        std::memset(b, 0, sizeof(*b));
        b->index = index;
        b->type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        b->memory = V4L2_MEMORY_MMAP;
        // The plain frame size, or the length set by shortBuffers(); the allocation keeps its size
        // in both cases.
        b->length = m_shortLength ? m_shortLength : uint32_t(m_width * m_height * 3 / 2);
        // Built from the rounded length, so it is page-aligned and matches the offset that mmap()
        // looks for.
        b->m.offset = uint32_t(index * m_buffers[index].length);
        b->flags = m_buffers[index].queued ? V4L2_BUF_FLAG_QUEUED : 0;
        return 0;
    }
    case VIDIOC_QBUF: {
        auto* b = static_cast<v4l2_buffer*>(arg);
        if (b->type != V4L2_BUF_TYPE_VIDEO_CAPTURE || b->memory != V4L2_MEMORY_MMAP || b->index >= m_buffers.size())
            return fail(EINVAL);
        Buffer& buf = m_buffers[b->index];
        if (buf.queued || std::find(m_done.begin(), m_done.end(), int(b->index)) != m_done.end())
            return fail(EINVAL);
        buf.queued = true;
        m_queued.push_back(int(b->index));
        // Wakes a select() that had no buffer to wait for, so that it can work out the next frame
        // time.
        m_changed.notify_all();
        return 0;
    }
    case VIDIOC_DQBUF: {
        auto* b = static_cast<v4l2_buffer*>(arg);
        if (b->type != V4L2_BUF_TYPE_VIDEO_CAPTURE || b->memory != V4L2_MEMORY_MMAP)
            return fail(EINVAL);
        if (!m_streaming)
            return fail(EINVAL);
        // A planned dequeue failure takes no frame, so finished frames remain for a later call.
        if (m_failDequeues > 0) {
            --m_failDequeues;
            return fail(EIO);
        }
        // After a planned select() timeout the next dequeue finds nothing, even if a frame is
        // ready by then.
        if (m_noFrameAfterTimeout) {
            m_noFrameAfterTimeout = false;
            return fail(EAGAIN);
        }
        // Exposes the frames that are due, so a caller that skips select() still gets frames.
        advance(std::chrono::steady_clock::now());
        // A captured frame whose picture is still being drawn comes at once.
        m_changed.wait_for(lock, std::chrono::seconds(2), [this] {
            return !m_done.empty() || (m_drawing.empty() && m_drawingNow < 0) || !m_streaming;
        });
        // Reached with no frame when nothing was being drawn, when the wait ran out, or when
        // streaming ended during it.
        if (m_done.empty() || !m_streaming)
            return fail(EAGAIN);
        const int index = m_done.front();
        m_done.pop_front();
        const Buffer& buf = m_buffers[size_t(index)];
        std::memset(b, 0, sizeof(*b));
        b->index = uint32_t(index);
        if (m_badIndex) {
            m_badIndex = false;
            // Lies outside the buffer list: with 4 buffers the caller sees index 7. The frame
            // itself has already left m_done.
            b->index = uint32_t(m_buffers.size() + 3);
        }
        b->type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        b->memory = V4L2_MEMORY_MMAP;
        b->bytesused = m_width * m_height * 3 / 2;
        b->length = uint32_t(buf.length);
        b->m.offset = uint32_t(size_t(index) * buf.length);
        b->field = V4L2_FIELD_NONE;
        b->sequence = buf.sequence;
        b->timestamp = buf.stamp;
        b->flags = V4L2_BUF_FLAG_DONE | V4L2_BUF_FLAG_TIMESTAMP_MONOTONIC;
        // The marker reaches the reader in this field: odd for a lit frame, and 0 for an unlit one
        // unless setMarkers() scripted another value.
        b->reserved = buf.marker;
        m_stats.dequeued++;
        // The next exposure starts while the reader works on this frame.
        advance(std::chrono::steady_clock::now());
        return 0;
    }
    case VIDIOC_STREAMON:
    case VIDIOC_STREAMOFF: {
        if (*static_cast<int*>(arg) != V4L2_BUF_TYPE_VIDEO_CAPTURE)
            return fail(EINVAL);
        if (request == VIDIOC_STREAMON) {
            if (m_buffers.empty())
                return fail(EINVAL);
            // A second STREAMON while streaming succeeds without restarting the clock or the LED
            // stamp.
            if (!m_streaming) {
                m_streaming = true;
                // The scene must exist before the first frame is drawn, as renderFrame() returns
                // without drawing when it is empty.
                ensureScene();
                // The thread starts with the first stream and is kept across STREAMOFF; the
                // destructor ends it.
                if (!m_drawer.joinable())
                    m_drawer = std::thread([this] { drawLoop(); });
                // The first frame is due at once.
                m_nextFrame = std::chrono::steady_clock::now();
                // Only writes from now on start the LEDs.
                m_ledValPath = QFile::encodeName(DevicePath::path(QLatin1String(kLedVal)));
                struct stat st;
                // Matches no ordinary file time, so if the file is missing now, its later creation
                // counts as a write.
                m_ledValStamp = {-1, 0};
                if (::stat(m_ledValPath.constData(), &st) == 0)
                    m_ledValStamp = st.st_mtim;
            }
        } else {
            m_streaming = false;
            // All buffers go back to the caller, unfinished ones included, and must be queued
            // again for the next stream.
            for (Buffer& buf : m_buffers)
                buf.queued = false;
            m_queued.clear();
            m_drawing.clear();
            m_done.clear();
            // A frame being drawn at this moment belongs to the old generation and will not reach
            // m_done.
            ++m_generation;
            m_changed.notify_all();
        }
        m_stats.streaming = m_streaming;
        return 0;
    }
    default:
        return fail(ENOTTY);
    }
}

// Creates no mapping but hands out the buffer's own memory, found by its offset. The address hint,
// protection and flags are ignored.
void* StandinCamera::mmap(void*, size_t length, int, int, int fd, off_t offset)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (fd < 0 || fd != m_fd) {
        errno = EBADF;
        return MAP_FAILED;
    }
    for (Buffer& b : m_buffers) {
        const off_t at = off_t((&b - m_buffers.data()) * b.length);
        // The length may be below the rounded size, so a caller can pass the one from QUERYBUF.
        if (at == offset && length <= b.length) {
            // Mapping a buffer twice counts once, and a single munmap() undoes it.
            if (!b.mapped)
                m_stats.mapped++;
            b.mapped = true;
            return b.memory;
        }
    }
    errno = EINVAL;
    return MAP_FAILED;
}

// Clears the mark and leaves the memory allocated, so that the drawing thread can go on using it.
// The address must be the one mmap() returned.
int StandinCamera::munmap(void* addr, size_t)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    for (Buffer& b : m_buffers) {
        if (b.memory == addr && b.mapped) {
            b.mapped = false;
            m_stats.mapped--;
            return 0;
        }
    }
    return fail(EINVAL);
}

int StandinCamera::select(int nfds, fd_set* readfds, fd_set*, fd_set*, struct timeval* timeout)
{
    using namespace std::chrono;
    const auto start = steady_clock::now();
    // No timeout means waiting without limit to the caller; here it becomes 24 hours.
    const auto limit = timeout ? start + seconds(timeout->tv_sec) + microseconds(timeout->tv_usec)
                               : start + hours(24);
    std::unique_lock<std::mutex> lock(m_mutex);
    if (m_fd < 0 || m_fd >= nfds || !readfds || !FD_ISSET(m_fd, readfds))
        return fail(EBADF);
    // A planned timeout lasts the full time the caller asked for. The mutex is released first so
    // that other calls can go on during the sleep.
    if (m_timeouts > 0) {
        --m_timeouts;
        m_noFrameAfterTimeout = true;
        lock.unlock();
        std::this_thread::sleep_until(limit);
        FD_ZERO(readfds);
        return 0;
    }
    for (;;) {
        const auto now = steady_clock::now();
        advance(now);
        // Tested before the limit, so a frame that is ready wins even with a zero timeout. readfds
        // still holds the descriptor, as a successful select() leaves it.
        if (!m_done.empty())
            return 1;
        if (now >= limit)
            break;
        // The next frame comes at its time if a buffer waits for it; a
        // drawn frame, a queued buffer or the end of streaming wakes earlier.
        auto wake = limit;
        // In other states no frame falls due by time alone, so the wait runs to the limit or until
        // a notification.
        if (m_streaming && !m_queued.empty() && m_paced)
            wake = std::min(limit, m_nextFrame);
        // Any wake-up, a spurious one too, goes back to the top, where the state is examined
        // afresh.
        m_changed.wait_until(lock, wake);
    }
    FD_ZERO(readfds);
    return 0;
}

// Needs the mutex held. It catches up with the time given by exposing or dropping each frame that
// is due.
void StandinCamera::advance(std::chrono::steady_clock::time_point now)
{
    using namespace std::chrono;
    if (!m_streaming)
        return;
    // The frame interval is numerator over denominator: 1/30 gives about 33 ms.
    const auto period = duration_cast<steady_clock::duration>(duration<double>(double(m_fpsNum) / m_fpsDen));
    if (!m_paced) {
        // As fast as buffers come back, two frames ahead of the reader at
        // most: a frame is exposed when the reader is about to want it, so
        // it comes fresh from the sensor, not from a backlog.
        while (!m_queued.empty() && m_drawing.size() + m_done.size() + (m_drawingNow >= 0 ? 1 : 0) < 2) {
            // Keeps the schedule current, so a switch back to paced frames starts from here
            // without a backlog.
            m_nextFrame = now;
            bool lit = false;
            const uint32_t marker = nextMarker(now, &lit);
            const int index = m_queued.front();
            m_queued.pop_front();
            capture(index, marker, lit, now);
        }
        return;
    }
    // With one buffer queued and a call 70 ms after the first due frame at 30 frames a second,
    // frames at 0, 33 and 67 ms are due: the first is captured and two are dropped.
    while (m_nextFrame <= now) {
        bool lit = false;
        // Asked for before the buffer check, so the LED pattern moves on during dropped frames
        // too.
        const uint32_t marker = nextMarker(m_nextFrame, &lit);
        if (m_queued.empty()) {
            m_stats.dropped++;
            if (lit)
                m_stats.litDropped++;
            // A dropped frame uses up a number, which the reader can see as a gap in the sequence.
            m_sequence++;
        } else {
            const int index = m_queued.front();
            m_queued.pop_front();
            capture(index, marker, lit, m_nextFrame);
        }
        m_nextFrame += period;
        // A long pause of the reader does not replay the missed seconds.
        if (now - m_nextFrame > seconds(2))
            m_nextFrame = now;
    }
}

void StandinCamera::capture(int index, uint32_t marker, bool lit, std::chrono::steady_clock::time_point frameTime)
{
    Buffer& b = m_buffers[size_t(index)];
    b.queued = false;
    // A scripted marker may replace both the marker and the lit state, so the fields below are set
    // after it.
    b.marker = scriptedMarker(marker, &lit);
    b.lit = lit;
    // Lit frames are numbered from the start of their LED run, so each run repeats the same
    // movement; unlit frames follow the sequence. It must precede the increment on the next line.
    b.picture = lit ? m_litInRun++ : m_sequence;
    b.sequence = m_sequence++;
    // The time of capture, on the clock of the frame stamps.
    const auto ago = std::chrono::steady_clock::now() - frameTime;
    // Subtracting the frame's age turns its steady-clock time into wall-clock time, so a frame
    // exposed late in a catch-up keeps its due time.
    const long long us = std::chrono::duration_cast<std::chrono::microseconds>(
                             std::chrono::system_clock::now().time_since_epoch() - ago)
                             .count();
    b.stamp.tv_sec = time_t(us / 1000000);
    b.stamp.tv_usec = suseconds_t(us % 1000000);
    m_drawing.push_back(index);
    m_stats.produced++;
    m_work.notify_one();
}

void StandinCamera::drawLoop()
{
    HardwareCores::enter(HardwareCores::Unit::CameraSensor);
    std::unique_lock<std::mutex> lock(m_mutex);
    while (!m_stop) {
        // Tested again after each wait, as is m_stop, so a wake-up without work does no harm.
        if (m_drawing.empty()) {
            m_work.wait(lock);
            continue;
        }
        const int index = m_drawing.front();
        m_drawing.pop_front();
        // Tells freeBuffers() that memory is in use, which keeps the pointer below valid while the
        // mutex is released.
        m_drawingNow = index;
        unsigned char* memory = m_buffers[size_t(index)].memory;
        const bool lit = m_buffers[size_t(index)].lit;
        // All that drawing needs is copied out under the mutex, since the buffer entry may change
        // once it is released.
        const uint32_t picture = m_buffers[size_t(index)].picture;
        const uint64_t generation = m_generation;
        lock.unlock();
        const auto started = std::chrono::steady_clock::now();
        renderFrame(memory, lit, picture);
        const auto spent = std::chrono::steady_clock::now() - started;
        lock.lock();
        m_drawingNow = -1;
        m_stats.fillNanos += std::chrono::duration_cast<std::chrono::nanoseconds>(spent).count();
        // A stream stopped meanwhile has forgotten this frame.
        if (generation == m_generation)
            m_done.push_back(index);
        // Wakes select() and DQBUF for the finished frame, and freeBuffers() waiting for the
        // thread to be idle.
        m_changed.notify_all();
    }
}

// Notices a write to the LED value file by its changed modification time, once per frame. The loop
// count is read at that moment, so it has to be written before the value.
void StandinCamera::checkLeds(std::chrono::steady_clock::time_point frameTime)
{
    struct stat st;
    if (::stat(m_ledValPath.constData(), &st) == 0
        && (st.st_mtim.tv_sec != m_ledValStamp.tv_sec || st.st_mtim.tv_nsec != m_ledValStamp.tv_nsec)) {
        QFile val(QFile::decodeName(m_ledValPath));
        QFile loop(DevicePath::path(QLatin1String(kLedLoop)));
        if (val.open(QIODevice::ReadOnly) && loop.open(QIODevice::ReadOnly)) {
            // Remembered once both files are open; if either fails to open, the next frame tries
            // again.
            m_ledValStamp = st.st_mtim;
            if (val.readAll().trimmed() == "2") {
                const long loops = loop.readAll().trimmed().toLong();
                // When the write happened, on the frame clock.
                timespec real;
                clock_gettime(CLOCK_REALTIME, &real);
                const auto ago = std::chrono::seconds(real.tv_sec - st.st_mtim.tv_sec)
                                 + std::chrono::nanoseconds(real.tv_nsec - st.st_mtim.tv_nsec);
                // The file time is on the wall clock and frames use the steady clock, so the
                // write's age is carried over.
                m_ledStart = std::chrono::steady_clock::now()
                             - std::chrono::duration_cast<std::chrono::steady_clock::duration>(ago);
                // Each loop stands for 18 lit frames: 3 loops give 54, spread over 108 frames. The
                // cap keeps the product small, and a count of 0 or less starts no run.
                m_ledPending = loops > 0 ? std::min(loops, 1000000L) * 18 : 0;
                // A new write ends the run in progress, even if its loop count is 0.
                m_litRemaining = 0;
                m_litInRun = 0;
            }
        }
    }
    // Frames due before the write stay dark, which matters when advance() catches up on several at
    // once.
    if (m_ledPending > 0 && frameTime >= m_ledStart) {
        m_litRemaining = m_ledPending;
        m_ledPending = 0;
        // Phase 0 makes the first frame of a run unlit and the second lit.
        m_ledPhase = 0;
    }
}

// Must run exactly once per frame, dropped ones included, as each call moves the LED phase
// forward.
uint32_t StandinCamera::nextMarker(std::chrono::steady_clock::time_point frameTime, bool* lit)
{
    checkLeds(frameTime);
    *lit = false;
    uint32_t marker = 0;
    if (m_litRemaining > 0) {
        // The LEDs fire on every second frame.
        if (m_ledPhase++ % 2 == 1) {
            *lit = true;
            --m_litRemaining;
            // Lit frames get 1, 3, 5 and so on, continuing across runs. The modulo keeps the
            // marker within a positive int.
            marker = 2 * (m_litCount++ % 0x3FFFFFFF) + 1;
        }
    }
    return marker;
}

uint32_t StandinCamera::scriptedMarker(uint32_t marker, bool* lit)
{
    // Scripted markers are used up by captured frames; dropped frames take none. When the list is
    // empty, the LED state decides again.
    if (!m_markers.isEmpty()) {
        marker = uint32_t(m_markers.takeFirst());
        *lit = (int(marker) % 2) == 1;
    }
    if (*lit)
        m_stats.lit++;
    return marker;
}

// Paints the lit and dark scenes and the noise plane once per frame size. The caller holds m_mutex
// for the size; the scene mutex keeps the drawing thread out meanwhile.
void StandinCamera::ensureScene()
{
    std::lock_guard<std::mutex> scene(m_sceneMutex);
    if (m_sceneWidth == m_width && m_sceneHeight == m_height && !m_sceneLit.empty())
        return;
    const int w = int(m_width), h = int(m_height);
    // Unlit, the room is dim enough to record in (preview brightness about
    // 13); the bright room measures about 27, above the limit of 20.
    const bool bright = m_brightScene;
    const unsigned char room = bright ? 12 : 6, skin = bright ? 45 : 22, iris = bright ? 35 : 17,
                        pupil = bright ? 30 : 15;
    // Each side gains the margin, so a width of 640 becomes 656.
    const int sw = w + 2 * kMargin, sh = h + 2 * kMargin;
    // Painted at the size of the frame, centred in the margin.
    std::vector<unsigned char> lit(size_t(sw) * sh, 18), dark(size_t(sw) * sh, room);
    auto put = [&](int x, int y, unsigned char l, unsigned char d) {
        lit[size_t(y + kMargin) * sw + size_t(x + kMargin)] = l;
        dark[size_t(y + kMargin) * sw + size_t(x + kMargin)] = d;
    };
    // The face is an ellipse: for 640 x 480, 179.2 pixels by 216 from the centre at (320, 240).
    const double cx = w / 2.0, cy = h / 2.0, ax = w * 0.28, ay = h * 0.45;
    for (int y = std::max(0, int(cy - ay)); y < std::min(h, int(cy + ay) + 1); ++y)
        for (int x = std::max(0, int(cx - ax)); x < std::min(w, int(cx + ax) + 1); ++x) {
            const double fx = (x - cx) / ax, fy = (y - cy) / ay;
            if (fx * fx + fy * fy <= 1.0)
                put(x, y, 70, skin);
        }
    const double px[2] = {cx - w * 0.11, cx + w * 0.11};
    const double py = cy - h * 0.08;
    // Sizes follow the frame height: at 480 lines the pupil's radius is 16.8 pixels, the iris
    // reaches 30.24 and the glint 2.88.
    const double pr = h * 0.035, gr = h * 0.006;
    for (double ex : px) {
        const double gx = ex + pr * 0.35, gy = py - pr * 0.35;
        const int r = int(pr * 1.8) + 1;
        for (int y = std::max(0, int(py) - r); y < std::min(h, int(py) + r + 1); ++y)
            for (int x = std::max(0, int(ex) - r); x < std::min(w, int(ex) + r + 1); ++x) {
                const double d2 = (x - ex) * (x - ex) + (y - py) * (y - py);
                if (d2 > pr * pr * 1.8 * 1.8)
                    continue;
                // The glint lies inside the pupil, so it has to be tested first.
                if ((x - gx) * (x - gx) + (y - gy) * (y - gy) <= gr * gr)
                    put(x, y, 255, 240);   // the glint
                else if (d2 <= pr * pr)
                    put(x, y, 205, pupil);    // the pupil
                else
                    put(x, y, 50, iris);     // the iris around it
            }
    }
    // The tremor uncovers the margin: it continues the frame's border.
    for (std::vector<unsigned char>* plane : {&lit, &dark}) {
        unsigned char* p = plane->data();
        for (int y = kMargin; y < kMargin + h; ++y) {
            // The sides are extended before the top and bottom, whose copies of whole rows then
            // fill the corners too.
            std::memset(p + size_t(y) * sw, p[size_t(y) * sw + kMargin], kMargin);
            std::memset(p + size_t(y) * sw + kMargin + w, p[size_t(y) * sw + kMargin + w - 1], kMargin);
        }
        for (int y = 0; y < kMargin; ++y) {
            std::memcpy(p + size_t(y) * sw, p + size_t(kMargin) * sw, size_t(sw));
            std::memcpy(p + size_t(kMargin + h + y) * sw, p + size_t(kMargin + h - 1) * sw, size_t(sw));
        }
        // Less the noise's offset, so that scene + noise stays within 0 .. 255.
        for (unsigned char& v : *plane)
            v = (unsigned char)std::min(std::max(int(v) - kNoise, 0), 255 - 2 * kNoise);
    }
    m_sceneLit.swap(lit);
    m_sceneDark.swap(dark);
    // One extra row width lets a row start at the last masked offset and still read inside the
    // plane.
    m_noise.resize(kNoisePlane + size_t(w));
    // A fixed seed gives the same noise plane on each painting.
    uint32_t seed = 0x9E3779B9u;
    for (unsigned char& n : m_noise) {
        seed = seed * 1664525u + 1013904223u;
        n = (unsigned char)((seed >> 24) % (2 * kNoise + 1));
    }
    m_sceneWidth = m_width;
    m_sceneHeight = m_height;
}

// Draws by adding noise to a shifted copy of the scene, so the same number and lit state give the
// same picture. The scene mutex prevents a repaint halfway through.
void StandinCamera::renderFrame(unsigned char* luma, bool lit, uint32_t number)
{
    std::lock_guard<std::mutex> scene(m_sceneMutex);
    if (m_sceneLit.empty())
        return;
    const size_t w = m_sceneWidth, h = m_sceneHeight, sw = w + 2 * kMargin;
    // A slow sway of a few pixels with a pixel of jitter on top.
    const uint32_t seed = mix(number * 2u + (lit ? 1u : 0u));
    const int jx = int(seed % 3) - 1, jy = int((seed >> 8) % 3) - 1;
    // The sway of 4 and the jitter of 1 reach 5 pixels at most, inside the margin of 8; the clamp
    // keeps reads in the plane if these figures change.
    const int dx = std::max(-kMargin, std::min(kMargin, int(std::lround(4.0 * std::sin(number * 0.31))) + jx));
    const int dy = std::max(-kMargin, std::min(kMargin, int(std::lround(3.0 * std::sin(number * 0.19 + 1.0))) + jy));
    const unsigned char* plane = (lit ? m_sceneLit : m_sceneDark).data();
    for (size_t y = 0; y < h; ++y) {
        const unsigned char* src = plane + (y + size_t(kMargin + dy)) * sw + size_t(kMargin + dx);
        // Each row takes its noise from another place, so no fixed pattern shows from frame to
        // frame.
        const unsigned char* noise = m_noise.data() + (mix(seed + uint32_t(y)) & (kNoisePlane - 1));
        unsigned char* dst = luma + y * w;
        size_t x = 0;
#if defined(__SSE2__)
        // As the sensor's DMA, the frame goes to memory past the caches.
        if ((reinterpret_cast<uintptr_t>(dst) & 15) == 0)
            for (; x + 16 <= w; x += 16) {
                const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + x));
                const __m128i n = _mm_loadu_si128(reinterpret_cast<const __m128i*>(noise + x));
                // Streaming stores need a 16-byte aligned target. At a width of 642 the second row
                // starts 2 bytes past such an address and takes the word loop instead.
                _mm_stream_si128(reinterpret_cast<__m128i*>(dst + x), _mm_add_epi8(a, n));
            }
#endif
        // Eight pixels a word: no byte of a sum carries into the next.
        for (; x + 8 <= w; x += 8) {
            uint64_t a, n;
            std::memcpy(&a, src + x, 8);
            std::memcpy(&n, noise + x, 8);
            a += n;
            std::memcpy(dst + x, &a, 8);
        }
        for (; x < w; ++x)
            dst[x] = (unsigned char)(src[x] + noise[x]);
    }
#if defined(__SSE2__)
    // Streamed stores are weakly ordered; the fence completes them before drawLoop() hands the
    // frame over.
    _mm_sfence();
#endif
}

uint32_t StandinCamera::width()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_width;
}

uint32_t StandinCamera::height()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_height;
}

void StandinCamera::setPaced(bool paced)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_paced = paced;
}

void StandinCamera::failOpen(bool fail)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_failOpen = fail;
}

// Entries for the same request add up, as failing() uses the first match until it is spent.
void StandinCamera::failIoctl(unsigned long request, int times)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_failIoctls.emplace_back(request, times);
}

void StandinCamera::failDequeues(int times)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_failDequeues = times;
}

void StandinCamera::timeOut(int times)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_timeouts = times;
}

void StandinCamera::badIndexOnce()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_badIndex = true;
}

// A negative count returns to granting what the caller asks for.
void StandinCamera::grantBuffers(int count)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_grant = count;
}

// Takes effect at the next VIDIOC_S_FMT and stays on for later ones.
void StandinCamera::forceFormat(uint32_t width, uint32_t height, uint32_t pixelformat)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_forceFormat = true;
    m_forcedWidth = width;
    m_forcedHeight = height;
    m_forcedPixfmt = pixelformat;
}

// Changes the length that QUERYBUF reports; 0 restores the frame size.
void StandinCamera::shortBuffers(uint32_t bytes)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_shortLength = bytes;
}

void StandinCamera::setMarkers(const QVector<int>& markers)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_markers = markers;
}

// Reads the drawing thread's own CPU clock, so time spent waiting does not count. The result is 0
// before the first stream or if the clock cannot be read.
long long StandinCamera::drawerCpuNanos()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    clockid_t clock;
    timespec t;
    if (!m_drawer.joinable() || pthread_getcpuclockid(m_drawer.native_handle(), &clock) != 0
        || clock_gettime(clock, &t) != 0)
        return 0;
    return (long long)t.tv_sec * 1000000000LL + t.tv_nsec;
}

void StandinCamera::setBrightScene(bool bright)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_brightScene.exchange(bright) == bright)
        return;
    // Drawn anew at once when the stream has its scene already; the drawing
    // thread reads the scene under its own lock.
    bool drawn = false;
    {
        // Held in an inner block because ensureScene() locks the same mutex again and would
        // deadlock. A scene width of 0 forces the repaint.
        std::lock_guard<std::mutex> scene(m_sceneMutex);
        drawn = !m_sceneLit.empty();
        if (drawn)
            m_sceneWidth = 0;
    }
    if (drawn)
        ensureScene();
}

// Returns a copy taken under the mutex, so the figures belong to one moment.
StandinCamera::Stats StandinCamera::stats()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_stats;
}

VideoSyscalls* defaultVideoSyscalls()
{
    // Never destroyed: the capture threads use it until the process ends.
    static StandinCamera* camera = new StandinCamera;
    return camera;
}
