/*
 * Keeps one process-wide layer pointer in an atomic; while it is null, lookups yield the default.
 */
#include "capture/videosyscalls.h"

#include <atomic>

namespace {
std::atomic<VideoSyscalls*> g_layer{nullptr};
}

VideoSyscalls* videoSyscalls()
{
    VideoSyscalls* layer = g_layer.load();
    return layer ? layer : defaultVideoSyscalls();
}

void setVideoSyscalls(VideoSyscalls* layer)
{
    g_layer.store(layer);
}
