/*
 * Feeds made-up frames to the H.264 encoder, the capture hub, the preview scaler and the preview
 * worker, and checks every result against values worked out here. Qt Test runs the private slots
 * in the order they are declared, and they share one hub, g_pData, made before the first and
 * deleted after the last, so what one leaves in the hub or in disp_buf_vir is still there for the
 * next. Outputs are preset to unlikely values such as 9, -5 or 0xEE, which shows whether a call
 * wrote them.
 */
#include "capture/cedarxutil.h"
#include "capture/disp.h"
#include "capture/previewworker.h"
#include "core/gdata.h"
#include "tests/capture/capturetest.h"

#include <QDir>
#include <QScopeGuard>
#include <QtTest>

#include <sys/mman.h>
#include <unistd.h>
#include <cstring>
#include <memory>
#include <vector>

namespace {

const int W = 1920, H = 1080;

std::vector<unsigned char> gradientFrame(int shift)
{
    // The loop writes luma only, so the chroma stays 7; keyFramesCarryTheStreamHeader relies on
    // that to see it become 128.
    std::vector<unsigned char> f(size_t(W) * H * 3 / 2, 7);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            f[size_t(y) * W + x] = (unsigned char)((x / 3 + y / 2 + shift) & 0xFF);
    return f;
}

int nalType(const QByteArray& unit, int at)
{
    // Skips a four-byte start code, 00 00 00 01, and keeps the low five bits of the header byte
    // behind it: 0x67 gives 7.
    return uchar(unit[at + 4]) & 0x1F;
}

// Types of the NAL units of an Annex B byte stream.
QVector<int> nalTypes(const QByteArray& s)
{
    QVector<int> types;
    // Four bytes must remain: the three of the start code and the header behind them. A four-byte
    // start code is found too, one position later, by its last three bytes.
    for (int i = 0; i + 3 < s.size(); ++i) {
        if (s[i] == 0 && s[i + 1] == 0 && s[i + 2] == 1) {
            types.append(uchar(s[i + 3]) & 0x1F);
            i += 2;
        }
    }
    return types;
}

} // namespace

class TestEncoder : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    // Has to run ahead of previewWorker, which fills the same buffer with 0xEE; the check for 0x80
    // would fail after it.
    void videoMemory();
    void keyFramesCarryTheStreamHeader();
    void encodesOnlyWhileStarted();
    void frameLongerThanTheBufferIsNotWritten();
    void hubGrowsItsBufferForALongFrame();
    void reopenedVideoFileDropsTheOldHandle();
    void preview_data();
    void preview();
    void previewWorker_data();
    void previewWorker();

private:
    TestRoot* m_root = nullptr;
};

void TestEncoder::initTestCase()
{
    m_root = new TestRoot;
    initCaptureHub(m_root);
}

void TestEncoder::cleanupTestCase()
{
    delete g_pData;
    g_pData = nullptr;
    delete m_root;
    m_root = nullptr;
}

// 1920 x 2160 is 4147200 bytes, or 1012.5 pages of 4096, so the expected length is 1013 pages.
void TestEncoder::videoMemory()
{
    // The display buffer of start-up: 1920 x 2160 in whole pages, all 0x80.
    QCOMPARE(disp_buf_len, size_t(4149248));
    QVERIFY(disp_buf_vir);
    QCOMPARE(reinterpret_cast<uintptr_t>(disp_buf_vir) % 4096, uintptr_t(0));
    QVERIFY(std::all_of(disp_buf_vir, disp_buf_vir + disp_buf_len, [](unsigned char b) { return b == 0x80; }));

    const long page = sysconf(_SC_PAGESIZE);
    unsigned long phys = 7;
    // An address inside a page: translation swaps the page but must keep the offset within it.
    const unsigned long vir = reinterpret_cast<unsigned long>(disp_buf_vir) + 1234;
    QCOMPARE(mem_addr_vir2phy(vir, &phys), 0);
    QCOMPARE(phys % (unsigned long)page, vir % (unsigned long)page);

    // A page never touched is not present: the output stays as it was.
    void* fresh = mmap(nullptr, size_t(page), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    QVERIFY(fresh != MAP_FAILED);
    phys = 7;
    QCOMPARE(mem_addr_vir2phy(reinterpret_cast<unsigned long>(fresh), &phys), -1);
    QCOMPARE(phys, 7ul);
    munmap(fresh, size_t(page));
}

void TestEncoder::keyFramesCarryTheStreamHeader()
{
    cedarxutil enc(W, H, W, H);
    QCOMPARE(enc.StartH264CedarX(), 1);
    std::vector<unsigned char> out(size_t(W) * H / 2);
    // 32 rounds reach the second key frame: 0 and 30 are keys, 1 to 29 and 31 are not.
    for (int i = 0; i < 32; ++i) {
        // Made anew each round, since encoding overwrites the chroma that the last check looks at.
        std::vector<unsigned char> frame = gradientFrame(i);
        unsigned char key = 9;
        int size = 0;
        QCOMPARE(enc.H264_proc_frame_phy(frame.data(), frame.data(), out.data(), &key, &size), 1);
        const QByteArray bytes(reinterpret_cast<const char*>(out.data()), size);
        QVERIFY(bytes.startsWith(QByteArray("\0\0\0\1", 4)));
        const QVector<int> types = nalTypes(bytes);
        const bool expectKey = i % 30 == 0;
        QCOMPARE(int(key), expectKey ? 1 : 0);
        if (expectKey) {
            // Parameter sets first, then the IDR picture.
            QCOMPARE(nalType(bytes, 0), 7);
            // Type 8 is the picture parameter set and 5 an IDR slice; the 7 checked above is the
            // sequence parameter set.
            QVERIFY(types.contains(8));
            QVERIFY(types.contains(5));
        } else {
            QCOMPARE(nalType(bytes, 0), 1);
            QVERIFY(!types.contains(7));
        }
        // The camera buffer's chroma is made neutral.
        QCOMPARE(int(frame[size_t(W) * H + 17]), 128);
    }
    QCOMPARE(enc.CloseCedarX(), 1);
}

void TestEncoder::encodesOnlyWhileStarted()
{
    cedarxutil enc(W, H, W, H);
    std::vector<unsigned char> frame = gradientFrame(0);
    std::vector<unsigned char> out(size_t(W) * H / 2);
    unsigned char key = 9;
    int size = -5;
    QCOMPARE(enc.H264_proc_frame_phy(frame.data(), frame.data(), out.data(), &key, &size), 0);
    QCOMPARE(enc.StartH264CedarX(), 1);
    QCOMPARE(enc.H264_proc_frame_phy(frame.data(), frame.data(), out.data(), &key, &size), 1);
    QCOMPARE(enc.CloseCedarX(), 1);
    QCOMPARE(enc.CloseCedarX(), 1);
    // Preset again because the successful call overwrote them; a refused call must leave both
    // alone.
    key = 9;
    size = -5;
    QCOMPARE(enc.H264_proc_frame_phy(frame.data(), frame.data(), out.data(), &key, &size), 0);
    QCOMPARE(int(key), 9);
    QCOMPARE(size, -5);
    // A new pass starts a new stream: a key frame first.
    QCOMPARE(enc.StartH264CedarX(), 1);
    QCOMPARE(enc.H264_proc_frame_phy(frame.data(), frame.data(), out.data(), &key, &size), 1);
    QCOMPARE(int(key), 1);
    enc.CloseCedarX();
}

void TestEncoder::frameLongerThanTheBufferIsNotWritten()
{
    cedarxutil enc(W, H, W, H);
    QCOMPARE(enc.StartH264CedarX(), 1);
    std::vector<unsigned char> frame = gradientFrame(3);
    int asked = 0;
    unsigned char key = 9;
    int size = -5;
    // Takes the place of the output buffer: the encoder asks for room by length, and null answers
    // that there is none.
    const auto tooSmall = [&asked](int bytes) -> unsigned char* {
        asked = bytes;
        return nullptr;
    };
    QCOMPARE(enc.H264_proc_frame_phy(frame.data(), frame.data(), tooSmall, &key, &size), 0);
    QVERIFY(asked > 0);
    QCOMPARE(int(key), 9);
    QCOMPARE(size, -5);
    enc.CloseCedarX();
}

void TestEncoder::hubGrowsItsBufferForALongFrame()
{
    // A hub whose buffer holds less than one key frame.
    std::free(g_pData->m_pH264Buf);
    // Buffer and capacity change together. The new buffer stays with the hub, so the test does not
    // free it.
    g_pData->m_pH264Buf = static_cast<unsigned char*>(std::malloc(64));
    g_pData->m_nH264Capacity = 64;
    // The hub only points at its encoder: this one is the test's to free.
    std::unique_ptr<cedarxutil> encoder(new cedarxutil(W, H, W, H));
    g_pData->m_pCedarxUtil = encoder.get();
    // A failed check returns at once, so a guard clears the pointer. Declared after encoder, it
    // runs before encoder is deleted, and the hub is not left pointing at a dead object.
    const auto detach = qScopeGuard([] { g_pData->m_pCedarxUtil = nullptr; });
    QCOMPARE(g_pData->m_pCedarxUtil.load()->StartH264CedarX(), 1);
    std::vector<unsigned char> frame = gradientFrame(5);
    g_pData->m_pFrameVir = frame.data();
    g_pData->m_pFramePhy = frame.data();
    QCOMPARE(g_pData->RAW2H264(), 1);
    QVERIFY(g_pData->m_nH264Size > 64);
    QVERIFY(g_pData->m_nH264Capacity >= g_pData->m_nH264Size);
    QVERIFY(g_pData->m_bKeyFrame);
    const QByteArray bytes(reinterpret_cast<const char*>(g_pData->m_pH264Buf), g_pData->m_nH264Size);
    QCOMPARE(nalType(bytes, 0), 7);
    g_pData->m_pCedarxUtil.load()->CloseCedarX();
}

// System is needed beside Files for descriptors that lead to pipes, sockets and devices. The total
// depends on what else is open, so only differences between two counts mean anything.
static int openDescriptors()
{
    return int(QDir("/proc/self/fd").entryList(QDir::Files | QDir::System).size());
}

void TestEncoder::reopenedVideoFileDropsTheOldHandle()
{
    const int before = openDescriptors();
    QCOMPARE(g_pData->AVIFileOpen(), 1);
    QCOMPARE(g_pData->AVIFileOpen(), 1);
    QCOMPARE(openDescriptors(), before + 1);
    QCOMPARE(g_pData->AVIFileClose(), 0);
    QCOMPARE(openDescriptors(), before);
    QCOMPARE(QFileInfo(m_root->path("/tmp/pupil_video.avi")).size(), qint64(2056));
    // Closing twice finds no handle.
    QCOMPARE(g_pData->AVIFileClose(), -1);
}

void TestEncoder::preview_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<int>("w");
    QTest::addColumn<int>("h");
    QTest::addColumn<int>("pw");
    QTest::addColumn<int>("ph");
    QTest::addColumn<int>("brightness");
    QTest::addColumn<int>("sharpness");
    QTest::newRow("grey 100") << "grey" << W << H << 880 << 330 << 100 << 0;
    // Rows alternate 255 and 0 in the preview: every diagonal step but the
    // ones from a row's first pixel (back to the row before last) is 255.
    const qint64 count = 880 * 330 - 881;
    // The averages leave out the first 881 pixels, row 0 and the first of row 1, which have no
    // pixel 881 places back. Of the 165 bright rows, 0 to 328, row 0 drops out and 164 remain:
    // 36801600 / 289519 gives 127.
    const int bright = int(qint64(164) * 880 * 255 / count);
    // The first pixels of rows 2 to 329, 328 in all, are compared with the end of the row two
    // above, which has the same value, so they add 0. The sum, 65025 x 289191, is about 18.8
    // billion and needs qint64; the result is 64951.
    const int sharp = int(qint64(65025) * (count - 328) / count);
    QTest::newRow("square sum past 32 bits") << "stripes" << W << H << 880 << 330 << bright << sharp;
    // A width that leaves a part row after the wide steps, and rows past the
    // frame's last one (they repeat it).
    QTest::newRow("ramp, odd width, rows past the frame") << "ramp" << W << H << 870 << 600 << 127 << 967;
    // 880 pixels are fewer than the 881 left out, so nothing remains to average and both values
    // must be 0.
    QTest::newRow("one preview row") << "grey" << W << H << 880 << 1 << 0 << 0;
    QTest::newRow("no preview rows") << "grey" << W << H << 880 << 0 << 0 << 0;
    // 4 / 8 gives step 0 in whole numbers, so all 16 preview pixels are the first one, 10.
    QTest::newRow("preview wider than the frame") << "ramp" << 4 << 4 << 8 << 2 << 10 << 0;
}

void TestEncoder::preview()
{
    QFETCH(QString, pattern);
    QFETCH(int, w);
    QFETCH(int, h);
    QFETCH(int, pw);
    QFETCH(int, ph);
    QFETCH(int, brightness);
    QFETCH(int, sharpness);
    std::vector<unsigned char> src(size_t(w) * h * 3 / 2, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            src[size_t(y) * w + x] = pattern == "grey" ? 100 : pattern == "stripes" ? ((y % 4) < 2 ? 255 : 0)
                                                                                    : (unsigned char)(10 + x + y);
    // The preview goes to the start, packed at pw bytes a row, and the luma copy to offset w * h.
    std::vector<unsigned char> dst(size_t(w) * h * 2 + size_t(pw) * ph, 0xEE);
    QCOMPARE(g_pData->convert_raw_to_img_buffer_scale(src.data(), dst.data(), unsigned(w), unsigned(h), unsigned(pw),
                                                      unsigned(ph)),
             0);
    QCOMPARE(g_pData->m_nPreviewBrightness.load(), brightness);
    QCOMPARE(g_pData->m_nPreviewSharpness.load(), sharpness);
    QVERIFY(std::equal(src.begin(), src.begin() + w * h, dst.begin() + w * h));
    if (pattern == "ramp") {
        // Every step-th pixel of every step-th row, the last row and column
        // repeated past the frame; with step 0 every pixel is the frame's first.
        const int step = w / pw;
        for (int i = 0; i < ph; ++i)
            for (int j = 0; j < pw; ++j)
                QCOMPARE(int(dst[size_t(i) * pw + j]),
                         int(src[size_t(std::min(step * i, h - 1)) * w + std::min(step * j, w - 1)]));
    }
}

void TestEncoder::previewWorker_data()
{
    QTest::addColumn<bool>("idle");
    QTest::newRow("beside an encode: one sweep over the frame") << false;
    QTest::newRow("camera thread idle: copied, then sampled from the copy") << true;
}

void TestEncoder::previewWorker()
{
    QFETCH(bool, idle);
    QVERIFY(disp_buf_vir);
    // start() is given no size, so the frame made here must match the hub's capture size.
    QCOMPARE(g_pData->m_nCaptureWidth, W);
    QCOMPARE(g_pData->m_nCaptureHeight, H);
    std::vector<unsigned char> frame = gradientFrame(11);
    const size_t n = size_t(W) * H, previewBytes = 880 * 330;
    std::vector<unsigned char> expected(2 * n, 0);
    g_pData->convert_raw_to_img_buffer_scale(frame.data(), expected.data(), W, H, 880, 330);
    const int brightness = g_pData->m_nPreviewBrightness, sharpness = g_pData->m_nPreviewSharpness;
    std::memset(disp_buf_vir, 0xEE, 2 * n);
    // The direct call above left the right averages in the hub; without this reset they would
    // match even if the worker wrote none.
    g_pData->m_nPreviewBrightness = -1;
    g_pData->m_nPreviewSharpness = -1;

    PreviewWorker worker;
    worker.start(frame.data(), idle);
    worker.waitCopied();
    // The frame is back with the camera: its next picture must not show.
    std::fill(frame.begin(), frame.end(), 0x55);
    // The display buffer may be read only after this; waitCopied covers no more than the use of
    // frame.
    worker.waitDone();
    // The bytes between the preview and the luma copy were preset differently, 0 and 0xEE, and are
    // left out.
    QVERIFY(std::equal(expected.begin(), expected.begin() + previewBytes, disp_buf_vir));
    QVERIFY(std::equal(expected.begin() + n, expected.end(), disp_buf_vir + n));
    QCOMPARE(g_pData->m_nPreviewBrightness.load(), brightness);
    QCOMPARE(g_pData->m_nPreviewSharpness.load(), sharpness);
    QCOMPARE(g_pData->m_pPreviewBuf.load(), disp_buf_vir);
}

QTEST_MAIN(TestEncoder)
#include "tst_encoder.moc"
