#pragma once

class cedarxutil;

// The buffer an encoded frame is written to, over the pointer and size its
// owner keeps: a frame longer than the buffer grows it, up to 4 MiB (a raw
// 1920 x 1080 NV21 frame and more).
class EncoderOutput
{
public:
    // An unset capacity (0 or less) is taken to be `initialCapacity`.
    EncoderOutput(unsigned char*& buffer, int& capacity, int initialCapacity);

    // The buffer, grown to at least `bytes`; null when it cannot be.
    unsigned char* reserve(int bytes);
    // Encodes the frame into the buffer; on success (1) `key` and `size`
    // tell the frame written, otherwise they keep their values.
    int encode(cedarxutil& encoder, unsigned char* vir, unsigned char* phys, bool& key, int& size);

private:
    unsigned char*& m_buffer;
    int& m_capacity;
};
