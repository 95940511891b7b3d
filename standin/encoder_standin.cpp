// Desktop engine of cedarxutil: libx264, Annex B output, stream header
// (SPS, PPS) kept apart and put in front of each key frame.
#include "capture/cedarxutil.h"
#include "standin/hardwarecores.h"

#include <QDebug>

#include <cstdint>
#include <vector>

extern "C" {
#include <x264.h>
}

// State that lasts from engineStart to engineClose. The pointers engineEncode and engineHeader
// hand out lead into this object or into x264's own buffers, so a caller must be done with a frame
// before the next engineEncode and with everything before engineClose.
struct cedarxutil::Engine
{
    x264_t* encoder = nullptr;
    x264_picture_t picture;
    std::vector<unsigned char> header;
    std::vector<unsigned char> scratch;
    int64_t pts = 0;
};

bool cedarxutil::engineStart()
{
    x264_param_t param;
    if (x264_param_default_preset(&param, "ultrafast", "zerolatency") < 0)
        return false;
    param.i_width = m_nDstWidth;
    param.i_height = m_nDstHeight;
    param.i_csp = X264_CSP_NV21;
    // The time base equals one frame at 15 frames a second, so engineEncode can count pts up by
    // one for each picture. The key frame limit of 30 pictures then means at least one key frame
    // every two seconds.
    param.i_fps_num = 15;
    param.i_fps_den = 1;
    param.i_timebase_num = 1;
    param.i_timebase_den = 15;
    param.i_keyint_max = 30;
    param.i_keyint_min = 1;
    param.b_cabac = 1;
    param.rc.i_rc_method = X264_RC_ABR;
    // x264 takes kilobits per second: 3145728 / 1024 = 3072.
    param.rc.i_bitrate = 3145728 / 1024;
    param.rc.i_qp_min = 10;
    param.rc.i_qp_max = 45;
    param.i_threads = 4;
    // With repetition off the frames come without SPS and PPS, which makes engineHeader their one
    // source.
    param.b_repeat_headers = 0;
    param.b_annexb = 1;
    param.i_log_level = X264_LOG_ERROR;
    // The profile is applied last so that it limits the settings above.
    if (x264_param_apply_profile(&param, "high") < 0)
        return false;
    qDebug("CdcMemOpened\n");

    auto* engine = new Engine;
    {
        // The slice threads start here and keep the engine's processors.
        HardwareCores::Scope engineCores(HardwareCores::Unit::VideoEngine);
        engine->encoder = x264_encoder_open(&param);
    }
    if (!engine->encoder) {
        delete engine;
        return false;
    }
    qDebug("VideoEncCreate\n");
    x264_nal_t* nals = nullptr;
    int count = 0;
    const int bytes = x264_encoder_headers(engine->encoder, &nals, &count);
    // x264 lays the payloads of all units one after another in memory, so the first pointer and
    // the total byte count cover SPS, PPS and whatever follows them.
    if (bytes > 0 && count > 0)
        engine->header.assign(nals[0].p_payload, nals[0].p_payload + bytes);
    // Only the fields are initialised. No planes are allocated, because engineEncode points them
    // at the caller's buffer, and so engineClose has no picture to free.
    x264_picture_init(&engine->picture);
    engine->picture.img.i_csp = X264_CSP_NV21;
    engine->picture.img.i_plane = 2;
    m_pEngine = engine;
    return true;
}

void cedarxutil::engineClose()
{
    x264_encoder_close(m_pEngine->encoder);
    delete m_pEngine;
    m_pEngine = nullptr;
}

bool cedarxutil::engineEncode(unsigned char* virY, unsigned char*, Parts* parts)
{
    Engine* e = m_pEngine;
    e->picture.img.plane[0] = virY;
    // The interleaved chroma plane directly follows the luma plane: at 640 x 480 it begins at byte
    // 307200.
    e->picture.img.plane[1] = virY + m_nSrcWidth * m_nSrcHeight;
    e->picture.img.i_stride[0] = m_nSrcWidth;
    e->picture.img.i_stride[1] = m_nSrcWidth;
    e->picture.i_pts = e->pts++;
    e->picture.i_type = X264_TYPE_AUTO;
    x264_nal_t* nals = nullptr;
    int count = 0;
    x264_picture_t out;
    const int bytes = x264_encoder_encode(e->encoder, &nals, &count, &e->picture, &out);
    // Zero bytes means that the encoder gave out no frame for this picture, a negative value that
    // it failed; both end as false.
    if (bytes <= 0 || count <= 0)
        return false;
    const unsigned char* data = nals[0].p_payload;
    if (bytes >= 3 && data[0] == 0 && data[1] == 0 && data[2] == 1) {
        // The first unit of a frame carries a four-byte start code.
        e->scratch.assign(1, 0);
        e->scratch.insert(e->scratch.end(), data, data + bytes);
        parts->data[0] = e->scratch.data();
        parts->length[0] = int(e->scratch.size());
    } else {
        parts->data[0] = data;
        parts->length[0] = bytes;
    }
    return true;
}

bool cedarxutil::engineHeader(const unsigned char** data, int* length)
{
    if (m_pEngine->header.empty())
        return false;
    *data = m_pEngine->header.data();
    *length = int(m_pEngine->header.size());
    return true;
}

void cedarxutil::engineRelease()
{
}
