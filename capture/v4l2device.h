#pragma once

#include <cstdint>

// The infrared pupil camera through V4L2: NV21 frames, memory-mapped capture
// buffers with their physical addresses, one frame handed out at a time.
class V4l2Device
{
public:
    struct Buffer
    {
        void* start;
        uint32_t phys;
        uint32_t length;
    };

    V4l2Device(int width, int height);
    ~V4l2Device();

    int open_device();
    int close_device();
    int start_capture();
    int stop_capture();
    int pull_frame(void** vir, void** phys, int* marker, int* length, bool fill);
    int push_frame();
    int set_gain(int value);
    int set_exposure(int value);
    int get_gain();
    int get_exposure();

    int bufferCount() const { return m_nBufferCount; }

private:
    int setControl(unsigned id, int value);
    int getControl(unsigned id, int* value);
    int setNamedControl(unsigned id, const char* name, int value);
    int getNamedControl(unsigned id, const char* name);

    Buffer* m_pBuffers = nullptr;
    int m_nFd = -1;
    int m_nBufferCount = 5;
    int m_nCurrentIndex = -1;
    int m_nWidth;
    int m_nHeight;
};

// Ends the process with exit code 1 through the GUI thread's event loop, so
// that the guard script starts the program again with a fresh camera.
void requestCameraRestart();
