#pragma once

#include <QString>

#include <atomic>
#include <mutex>

class V4l2Device;
class cedarxutil;

struct CameraSettings
{
    int width = 1920;
    int height = 1080;
    int exposure = 0;
    int gain = 0;
    int encodeWidth = 1920;
    int encodeHeight = 1080;
};

// One frame as the camera hands it out.
struct CameraFrame
{
    void* vir = nullptr;
    void* phys = nullptr;
    int marker = 0;
    int length = 0;
};

// The camera and its encoder over the places their owner keeps them. Opening
// and closing take `lock`, one caller at a time; frames are pulled without
// it, once `opened` is set. The encoder object is made by the first open and
// reused by every later one; `active` names it while the camera is open.
class CameraSession
{
public:
    struct Places
    {
        std::mutex& lock;
        V4l2Device*& device;
        cedarxutil*& encoder;
        std::atomic<cedarxutil*>& active;
        std::atomic<bool>& opened;
    };

    explicit CameraSession(Places places);

    // 1 when the camera captures (or already did), 0 when it cannot.
    int open(const CameraSettings& settings);
    // Closes the encoder and the camera; the encoder object stays.
    void close();
    // close(), then the encoder object goes.
    void release();

    // The next frame of `device`; false without a device or a frame.
    static bool pull(V4l2Device* device, CameraFrame* frame);
    // Hands the frame back; -1 without a device.
    static int push(V4l2Device* device);

private:
    void closeLocked();

    Places m_places;
};

// The count of camera restarts left, kept in a small text file.
namespace CameraRetryFile {
// The number the file holds (at most 4 KiB of it read), or 2 when it
// cannot be read or holds no number.
int read(const QString& path);
// Replaces the file with the count; false when it cannot be written.
bool write(const QString& path, int count);
} // namespace CameraRetryFile
