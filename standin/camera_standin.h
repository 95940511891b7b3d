#pragma once

#include "capture/videosyscalls.h"

#include <QByteArray>
#include <QVector>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <ctime>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

// An in-process V4L2 capture device: the ioctls of the camera code on the
// real v4l2 structures, memory-mapped buffers, 30 frames a second of an
// NV21 infrared scene (dark face, two bright pupils with a glint) that
// trembles a little from frame to frame under fresh sensor noise.
// While the LEDs light (after led_val is written, for 18 x led_loop lit
// frames, every second frame) the per-frame value of a frame is odd.
// A captured frame is drawn into its buffer by the camera's own thread, as
// the sensor's DMA would, so the reader pays nothing for it.
// Faults can be injected; frames stay real.
class StandinCamera : public VideoSyscalls
{
public:
    StandinCamera();
    ~StandinCamera() override;

    int open(const char* path, int flags) override;
    int close(int fd) override;
    int ioctl(int fd, unsigned long request, void* arg) override;
    void* mmap(void* addr, size_t length, int prot, int flags, int fd, off_t offset) override;
    int munmap(void* addr, size_t length) override;
    int select(int nfds, fd_set* readfds, fd_set* writefds, fd_set* exceptfds, struct timeval* timeout) override;

    // --- fault injection and pacing
    void setPaced(bool paced);                 // false: a frame whenever a buffer is queued
    void failOpen(bool fail);
    void failIoctl(unsigned long request, int times = -1);  // -1: always
    void failDequeues(int times);              // DQBUF fails (EIO)
    void timeOut(int times);                   // select waits its whole time, no frame comes
    void badIndexOnce();                       // next DQBUF reports an index past the table
    void grantBuffers(int count);              // REQBUFS grants this many (-1: as asked, at most 8)
    void forceFormat(uint32_t width, uint32_t height, uint32_t pixelformat);  // driver's own format
    void shortBuffers(uint32_t bytes);         // QUERYBUF reports this length
    void setMarkers(const QVector<int>& markers);  // per-frame values of the next captured frames
    void setBrightScene(bool bright);          // unlit room too bright to record in (default: dim)

    // --- what happened
    struct Stats
    {
        long produced = 0;     // frames captured into a buffer
        long dropped = 0;      // frames that found no queued buffer
        long litDropped = 0;   // of those, frames the LEDs lit
        long lit = 0;          // lit frames captured
        long dequeued = 0;
        long long fillNanos = 0;  // time spent drawing frames (the camera's own cost)
        int mapped = 0;        // mappings now held
        int granted = 0;       // buffers of the last REQBUFS
        bool streaming = false;
        bool open = false;
        int gain = 0;
        int exposure = 0;
    };
    Stats stats();
    // Processor time the drawing thread has used so far (the camera's own cost).
    long long drawerCpuNanos();

    // Draws frame `number` of the lit or the unlit scene (luma only, the
    // width x height of the format). The same number gives the same picture:
    // the k-th lit frame of every LED run is this picture with number k.
    void renderFrame(unsigned char* luma, bool lit, uint32_t number);
    uint32_t width();
    uint32_t height();

private:
    struct Buffer
    {
        unsigned char* memory = nullptr;
        size_t length = 0;
        bool mapped = false;
        bool queued = false;
        uint32_t sequence = 0;
        uint32_t marker = 0;
        timeval stamp{};
        bool lit = false;
        uint32_t picture = 0;  // the frame number its picture is drawn with
    };

    bool failing(unsigned long request);
    void freeBuffers(std::unique_lock<std::mutex>& lock);
    void advance(std::chrono::steady_clock::time_point now);
    void capture(int index, uint32_t marker, bool lit, std::chrono::steady_clock::time_point frameTime);
    uint32_t nextMarker(std::chrono::steady_clock::time_point frameTime, bool* lit);
    uint32_t scriptedMarker(uint32_t marker, bool* lit);
    void checkLeds(std::chrono::steady_clock::time_point frameTime);
    void ensureScene();
    void drawLoop();
    int fail(int err);

    std::mutex m_mutex;
    std::condition_variable m_changed;  // a frame drawn, a buffer queued, the drawer idle
    std::condition_variable m_work;     // the drawer's: a frame to draw, or the end
    int m_fd = -1;
    bool m_paced = true;
    bool m_failOpen = false;
    std::vector<std::pair<unsigned long, int>> m_failIoctls;
    int m_failDequeues = 0;
    int m_timeouts = 0;
    bool m_noFrameAfterTimeout = false;
    bool m_badIndex = false;
    int m_grant = -1;
    bool m_forceFormat = false;
    uint32_t m_forcedWidth = 0, m_forcedHeight = 0, m_forcedPixfmt = 0;
    uint32_t m_shortLength = 0;
    QVector<int> m_markers;

    uint32_t m_width = 640, m_height = 480, m_pixfmt = 0;
    int m_gain = 0, m_exposure = 0;
    uint32_t m_fpsNum = 1, m_fpsDen = 30;
    std::vector<Buffer> m_buffers;
    std::deque<int> m_queued;
    std::deque<int> m_drawing;  // captured, picture not yet drawn
    int m_drawingNow = -1;      // the buffer the drawer works on
    uint64_t m_generation = 0;  // grows when captured frames are forgotten
    std::deque<int> m_done;
    bool m_streaming = false;
    std::chrono::steady_clock::time_point m_nextFrame;
    uint32_t m_sequence = 0;

    // LEDs: a write of led_val starts 18 x led_loop lit frames.
    // The LED file's path and the change time last seen (none: -1).
    QByteArray m_ledValPath;
    timespec m_ledValStamp{-1, 0};
    long m_litRemaining = 0;
    long m_ledPending = 0;
    std::chrono::steady_clock::time_point m_ledStart;
    long m_ledPhase = 0;
    uint32_t m_litCount = 0;
    uint32_t m_litInRun = 0;  // lit frames of the current LED run

    // Scenes with a margin for the tremor, noise-free, less the noise's
    // offset; noise values 0 .. 2 x offset. A frame is scene + noise, with
    // the scene shifted and each row's noise read from its own place.
    std::mutex m_sceneMutex;
    uint32_t m_sceneWidth = 0, m_sceneHeight = 0;
    std::vector<unsigned char> m_sceneLit, m_sceneDark;
    std::vector<unsigned char> m_noise;

    std::thread m_drawer;
    bool m_stop = false;
    std::atomic<bool> m_brightScene{false};
    Stats m_stats;
};
