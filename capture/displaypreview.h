#pragma once

#include <atomic>

// The preview of the camera page in a display buffer: the pw x ph preview
// image at its start, the copy of the frame's w x h luma plane w x h bytes
// in. The preview holds every step-th pixel (step w / pw) of every step-th
// row, with its mean brightness and sharpness (the mean squared difference
// to the pixel one row up and one column left).
struct PreviewMeasures
{
    int brightness = 0;
    int sharpness = 0;
};

struct PreviewSize
{
    unsigned width = 0;
    unsigned height = 0;
    unsigned previewWidth = 0;
    unsigned previewHeight = 0;
};

// Where a preview is published: the image shown and its measures.
struct PreviewOutputs
{
    std::atomic<unsigned char*>& image;
    std::atomic<int>& brightness;
    std::atomic<int>& sharpness;
};

class DisplayPreview
{
public:
    DisplayPreview(unsigned char* display, PreviewSize size, PreviewOutputs outputs);

    // Copies the frame's luma into the display buffer and builds the preview
    // and its measures on the way; the frame may go back to the camera
    // afterwards. False without a buffer or a frame.
    bool build(const unsigned char* frame) const;
    // The same in two steps: the copy of the luma, then the preview and its
    // measures from that copy.
    bool copyFrame(const unsigned char* frame) const;
    bool buildFromCopy() const;

    // The preview of src into dst, src's luma plane copied to dst + w x h.
    static PreviewMeasures scale(const unsigned char* src, unsigned char* dst, PreviewSize size);

private:
    void publish(const unsigned char* src, bool copy) const;

    unsigned char* m_display;
    PreviewSize m_size;
    PreviewOutputs m_outputs;
};
