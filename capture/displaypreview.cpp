#include "capture/displaypreview.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// memcpy that writes around the cache where the processor can.
void streamCopy(unsigned char* dst, const unsigned char* src, size_t n)
{
#if defined(__SSE2__)
    size_t done = 0;
    while (done < n && (reinterpret_cast<uintptr_t>(dst + done) & 15))
        dst[done] = src[done], ++done;
    for (; done + 64 <= n; done += 64) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + done));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + done + 16));
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + done + 32));
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + done + 48));
        _mm_stream_si128(reinterpret_cast<__m128i*>(dst + done), a);
        _mm_stream_si128(reinterpret_cast<__m128i*>(dst + done + 16), b);
        _mm_stream_si128(reinterpret_cast<__m128i*>(dst + done + 32), c);
        _mm_stream_si128(reinterpret_cast<__m128i*>(dst + done + 48), d);
    }
    _mm_sfence();
    std::memcpy(dst + done, src + done, n - done);
#else
    std::memcpy(dst, src, n);
#endif
}

// Brightness and squared-difference sums of the preview pixels p in
// [from, to), each against the pixel pw + 1 places before it.
void measureRange(const unsigned char* dst, size_t from, size_t to, size_t pw, uint64_t* brightness,
                  uint64_t* squares)
{
    size_t p = from;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    __m128i sums = zero;     // two 64-bit brightness sums
    __m128i squares32 = zero;  // four 32-bit square sums: at most 2 x 65025 a step and lane
    int steps = 0;
    auto flushSquares = [&] {
        alignas(16) uint32_t lanes[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(lanes), squares32);
        *squares += uint64_t(lanes[0]) + lanes[1] + lanes[2] + lanes[3];
        squares32 = zero;
        steps = 0;
    };
    for (; p + 16 <= to; p += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + p));
        const __m128i u = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + p - pw - 1));
        sums = _mm_add_epi64(sums, _mm_sad_epu8(v, zero));
        const __m128i dlo = _mm_sub_epi16(_mm_unpacklo_epi8(u, zero), _mm_unpacklo_epi8(v, zero));
        const __m128i dhi = _mm_sub_epi16(_mm_unpackhi_epi8(u, zero), _mm_unpackhi_epi8(v, zero));
        squares32 = _mm_add_epi32(squares32, _mm_add_epi32(_mm_madd_epi16(dlo, dlo), _mm_madd_epi16(dhi, dhi)));
        // 4 x 65025 a step: 8000 steps stay below 2^31.
        if (++steps == 8000)
            flushSquares();
    }
    flushSquares();
    alignas(16) uint64_t halves[2];
    _mm_store_si128(reinterpret_cast<__m128i*>(halves), sums);
    *brightness += halves[0] + halves[1];
#endif
    for (; p < to; ++p) {
        const int d = int(dst[p - pw - 1]) - int(dst[p]);
        *brightness += dst[p];
        *squares += uint64_t(d * d);
    }
}

// Every second byte of `from`, n of them.
void takeEverySecond(const unsigned char* from, unsigned char* out, unsigned n)
{
    unsigned j = 0;
#if defined(__SSE2__)
    const __m128i low = _mm_set1_epi16(0x00FF);
    for (; j + 16 <= n; j += 16) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + 2 * size_t(j)));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + 2 * size_t(j) + 16));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + j),
                         _mm_packus_epi16(_mm_and_si128(a, low), _mm_and_si128(b, low)));
    }
#endif
    for (; j < n; ++j)
        out[j] = from[2 * size_t(j)];
}

// The preview of a w x h luma plane: every step-th pixel of every step-th
// row from the top-left corner, with its mean brightness and sharpness (the
// squared difference to the pixel one row up and one column left). When
// `copy` is given, the plane is copied there on the way, each part of it
// sampled while it is fresh in the cache.
void samplePreview(const unsigned char* src, unsigned char* copy, unsigned char* dst, unsigned w, unsigned h,
                   unsigned pw, unsigned ph, int* brightnessOut, int* sharpnessOut)
{
    const size_t n = size_t(w) * h;
    const unsigned step = pw ? w / pw : 0;
    uint64_t brightness = 0, squares = 0, count = 0;
    size_t copied = 0;  // bytes of the plane copied so far
    for (unsigned i = 0; i < ph && n; ++i) {
        const size_t rowStart = std::min<size_t>(size_t(step) * i, h - 1) * w;
        if (copy && copied < rowStart + w) {
            streamCopy(copy + copied, src + copied, rowStart + w - copied);
            copied = rowStart + w;
        }
        const unsigned char* row = src + rowStart;
        unsigned char* out = dst + size_t(i) * pw;
        // Columns past the frame's last one repeat it.
        const unsigned inside = step ? std::min<unsigned>(pw, (w - 1) / step + 1) : pw;
        if (step == 2) {
            takeEverySecond(row, out, inside);
        } else {
            for (unsigned j = 0; j < inside; ++j)
                out[j] = row[size_t(step) * j];
        }
        for (unsigned j = inside; j < pw; ++j)
            out[j] = row[w - 1];
        // Every pixel but the first row's and the second row's first one,
        // against its neighbour one row up and one column left.
        const unsigned first = i == 1 ? 1 : 0;
        if (i > 0 && pw > first) {
            measureRange(dst, size_t(i) * pw + first, size_t(i + 1) * pw, pw, &brightness, &squares);
            count += pw - first;
        }
    }
    if (copy && copied < n)
        streamCopy(copy + copied, src + copied, n - copied);
    *brightnessOut = count ? int(brightness / count) : 0;
    *sharpnessOut = count ? int(squares / count) : 0;
}

} // namespace

DisplayPreview::DisplayPreview(unsigned char* display, PreviewSize size, PreviewOutputs outputs)
    : m_display(display)
    , m_size(size)
    , m_outputs(outputs)
{
}

void DisplayPreview::publish(const unsigned char* src, bool copy) const
{
    m_outputs.image = m_display;
    const size_t n = size_t(m_size.width) * m_size.height;
    int brightness = 0, sharpness = 0;
    // The copy overwrites the whole range: zeroing it first would change
    // nothing. It bypasses the cache instead of pushing the encoder's data out.
    samplePreview(src, copy ? m_display + n : nullptr, m_display, m_size.width, m_size.height, m_size.previewWidth,
                  m_size.previewHeight, &brightness, &sharpness);
    m_outputs.brightness = brightness;
    m_outputs.sharpness = sharpness;
}

bool DisplayPreview::build(const unsigned char* frame) const
{
    if (!m_display || !frame)
        return false;
    publish(frame, true);
    return true;
}

bool DisplayPreview::copyFrame(const unsigned char* frame) const
{
    if (!m_display || !frame)
        return false;
    const size_t n = size_t(m_size.width) * m_size.height;
    streamCopy(m_display + n, frame, n);
    return true;
}

bool DisplayPreview::buildFromCopy() const
{
    if (!m_display)
        return false;
    publish(m_display + size_t(m_size.width) * m_size.height, false);
    return true;
}

PreviewMeasures DisplayPreview::scale(const unsigned char* src, unsigned char* dst, PreviewSize size)
{
    // The copy overwrites the whole range: zeroing it first would change
    // nothing. Nobody reads it while frames are encoded, so it bypasses the
    // cache instead of pushing the encoder's data out.
    PreviewMeasures measures;
    samplePreview(src, dst + size_t(size.width) * size.height, dst, size.width, size.height, size.previewWidth,
                  size.previewHeight, &measures.brightness, &measures.sharpness);
    return measures;
}
