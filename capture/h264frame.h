#pragma once

// One encoded frame on its way from CameraThread to the video file. The
// record and its bytes are malloc'ed; whoever takes it from the queue frees
// both.
struct H264Frame
{
    int keyFlag;
    int size;
    unsigned char* data;
};
