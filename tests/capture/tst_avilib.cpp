/*
 * Checks the AVI writer by comparing the files it leaves on disk with bytes worked out by hand.
 * The tests open a file through openVideo, write chunks, close it and read the result back, with
 * expectedHeader supplying the 2048 header bytes. Encoder output is used where ffmpeg and ffprobe
 * must decode the file; elsewhere short texts serve as frames. Further cases push the writer into
 * failure with a file size limit, a link in the way, or a length beyond AVI_MAX_LEN.
 */
#include "capture/avilib.h"
#include "capture/cedarxutil.h"
#include "tests/capture/capturetest.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <climits>
#include <csignal>
#include <sys/resource.h>
#include <unistd.h>

namespace {

QByteArray u32(quint32 v)
{
    // Shifting byte by byte gives little-endian order, as RIFF wants it, whatever the host's own
    // order: 30 becomes 1E 00 00 00.
    QByteArray b(4, 0);
    for (int i = 0; i < 4; ++i)
        b[i] = char((v >> (8 * i)) & 0xFF);
    return b;
}

QByteArray u16(quint16 v)
{
    QByteArray b(2, 0);
    b[0] = char(v & 0xFF);
    b[1] = char(v >> 8);
    return b;
}

// The header area as the file format lays it out, field by field.
QByteArray expectedHeader(quint32 riff, quint32 usPerFrame, quint32 flags, quint32 frames, quint32 rate,
                          quint32 movi, bool info)
{
    // Fields not set below must be zero in the file too. Each replacement is as long as what it
    // replaces, so the offsets never shift.
    QByteArray h(2048, 0);
    auto at = [&h](int offset, const QByteArray& v) { h.replace(offset, v.size(), v); };
    at(0, "RIFF");
    at(4, u32(riff));
    at(8, "AVI ");
    at(12, "LIST");
    // A RIFF size counts from just behind its own field: 20 + 192 = 212, where the next chunk
    // begins. The inner list ends at the same place, 96 + 116 = 212.
    at(16, u32(192));
    at(20, "hdrl");
    at(24, "avih");
    at(28, u32(56));
    at(32, u32(usPerFrame));
    at(44, u32(flags));
    at(48, u32(frames));
    at(56, u32(1));
    at(64, u32(1920));
    at(68, u32(1080));
    at(88, "LIST");
    at(92, u32(116));
    at(96, "strl");
    at(100, "strh");
    at(104, u32(56));
    at(108, "vids");
    at(112, "H264");
    at(128, u32(1000000));
    at(132, u32(rate));
    at(140, u32(frames));
    at(148, u32(0xFFFFFFFF));
    at(164, "strf");
    at(168, u32(40));
    at(172, u32(40));
    at(176, u32(1920));
    at(180, u32(1080));
    at(184, u16(1));
    at(186, u16(24));
    at(188, "H264");
    at(192, u32(1920 * 1080 * 3));
    // Both variants end at 2036, so the frame data starts at the same offset either way: 304 +
    // 1732 with the INFO list, 220 + 1816 without it.
    if (info) {
        at(212, "LIST");
        at(216, u32(76));
        at(220, "INFO");
        at(224, "ISFT");
        at(228, u32(64));
        at(296, "JUNK");
        at(300, u32(1732));
    } else {
        at(212, "JUNK");
        at(216, u32(1816));
    }
    at(2036, "LIST");
    at(2040, u32(movi));
    at(2044, "movi");
    return h;
}

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

avi_t* openVideo(const QString& path, double fps = 15.0)
{
    avi_t* avi = AVI_open_output_file(QFile::encodeName(path).constData());
    if (avi)
        AVI_set_video(avi, 1920, 1080, fps, "H264");
    return avi;
}

// A few real H.264 frames of a grey gradient.
QVector<QPair<QByteArray, bool>> encodeFrames(int count)
{
    const int w = 1920, h = 1080;
    // One and a half bytes per pixel: a full luma plane, then chroma at half that size.
    std::vector<unsigned char> frame(size_t(w) * h * 3 / 2);
    cedarxutil enc(w, h, w, h);
    enc.StartH264CedarX();
    std::vector<unsigned char> out(size_t(w) * h / 2);
    QVector<QPair<QByteArray, bool>> frames;
    for (int i = 0; i < count; ++i) {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                frame[size_t(y) * w + x] = (unsigned char)((x + y + 7 * i) & 0xFF);
        unsigned char key = 0;
        int size = 0;
        // A frame the encoder does not deliver is left out, so the result can be shorter than
        // count; callers check its size.
        if (enc.H264_proc_frame_phy(frame.data(), frame.data(), out.data(), &key, &size))
            frames.append({QByteArray(reinterpret_cast<const char*>(out.data()), size), key != 0});
    }
    enc.CloseCedarX();
    return frames;
}

} // namespace

class TestAvilib : public QObject
{
    Q_OBJECT
private slots:
    void twoFrameFileByteForByte();
    void emptyPass();
    void frameRateZero();
    void neverClosedFileStillDecodes();
    void failedWriteKeepsIndexAndChunksConsistent();
    void shorterRecordingLeavesNoTail();
    void linkIsNotFollowed();
    void sizeLimitRefusedBeforeWriting_data();
    void sizeLimitRefusedBeforeWriting();

private:
    QTemporaryDir m_dir;
};

void TestAvilib::twoFrameFileByteForByte()
{
    const QString path = m_dir.filePath("two.avi");
    avi_t* avi = openVideo(path);
    QVERIFY(avi);
    QCOMPARE(AVI_write_frame(avi, "abcde", 5, 1), 0);
    QCOMPARE(AVI_write_frame(avi, "WXYZ", 4, 0), 0);
    QCOMPARE(AVI_close(avi), 0);

    // The movi size 30 is 4 for its name, 14 for the first chunk with its pad byte and 12 for the
    // second. The RIFF size is 2114 - 8 = 2106. At 15 frames a second a frame lasts 66667
    // microseconds, and the rate is 15000000 over a scale of 1000000.
    QByteArray expected = expectedHeader(2106, 66667, 0x110, 2, 15000000, 30, true);
    // Chunks start at even offsets. The odd length 5 gets a zero byte behind it that the length
    // field does not count.
    expected += "00db" + u32(5) + QByteArray("abcde") + QByteArray(1, 0);
    expected += "00db" + u32(4) + QByteArray("WXYZ");
    expected += "idx1" + u32(32);
    // Index offsets count from the start of the file, not from the movi list: 2048, then 2048 + 8
    // + 5 + 1 = 2062. The flag 0x10 marks a key frame.
    expected += "00db" + u32(0x10) + u32(2048) + u32(5);
    expected += "00db" + u32(0) + u32(2062) + u32(4);
    const QByteArray file = readAll(path);
    QCOMPARE(file.size(), 2114);
    for (int i = 0; i < expected.size(); ++i) {
        if (file[i] != expected[i])
            QFAIL(qPrintable(QString("byte %1: %2 instead of %3").arg(i).arg(int(uchar(file[i]))).arg(int(uchar(expected[i])))));
    }
}

void TestAvilib::emptyPass()
{
    const QString path = m_dir.filePath("empty.avi");
    avi_t* avi = openVideo(path);
    QVERIFY(avi);
    QCOMPARE(AVI_close(avi), 0);
    const QByteArray file = readAll(path);
    QCOMPARE(file.size(), 2056);
    // With no frames the movi list holds just its four-letter name, and an index of length zero
    // still follows: 2048 + 8 = 2056 bytes.
    QCOMPARE(file.left(2048), expectedHeader(2048, 66667, 0x110, 0, 15000000, 4, true));
    QCOMPARE(file.mid(2048), QByteArray("idx1") + u32(0));
}

void TestAvilib::frameRateZero()
{
    const QString path = m_dir.filePath("rate0.avi");
    avi_t* avi = openVideo(path, 0.0);
    QVERIFY(avi);
    QCOMPARE(AVI_close(avi), 0);
    // A rate of zero must give a frame duration of zero instead of a division by it.
    QCOMPARE(readAll(path).left(2048), expectedHeader(2048, 0, 0x110, 0, 0, 4, true));
}

void TestAvilib::neverClosedFileStillDecodes()
{
    const QString path = m_dir.filePath("open.avi");
    const auto frames = encodeFrames(4);
    QCOMPARE(frames.size(), 4);
    QVERIFY(frames.first().second);
    avi_t* avi = openVideo(path);
    QVERIFY(avi);
    for (const auto& f : frames)
        QCOMPARE(AVI_write_frame(avi, f.first.constData(), f.first.size(), f.second), 0);
    // As a power cut leaves it: the provisional header, no index.
    const QByteArray file = readAll(path);
    // Until the close, the sizes are far larger than the file, so a reader carries on to the real
    // end. The frame count is still 0 and JUNK fills the place of the INFO list.
    QCOMPARE(file.left(2048), expectedHeader(0xFEFFF003, 66667, 0x110, 0, 15000000, 0xFEFFF003, false));

    int rc = -1;
    QCOMPARE(decodeErrors(path, &rc), QString());
    QCOMPARE(rc, 0);
    const QJsonObject stream = probeVideo(path);
    QCOMPARE(stream.value("codec_name").toString(), QString("h264"));
    QCOMPARE(stream.value("nb_read_frames").toString(), QString("4"));
    AVI_close(avi);
}

void TestAvilib::failedWriteKeepsIndexAndChunksConsistent()
{
    const QString path = m_dir.filePath("fail.avi");
    avi_t* avi = openVideo(path);
    QVERIFY(avi);
    QCOMPARE(AVI_write_frame(avi, "frame-1", 7, 1), 0);

    // The file may not grow past a few bytes of the next chunk.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit old;
    getrlimit(RLIMIT_FSIZE, &old);
    rlimit small = old;
    // The first chunk takes 8 + 7 + 1 = 16 bytes, so five bytes of the next one still fit and the
    // write breaks off inside its chunk header. With SIGXFSZ ignored, the process gets a write
    // error instead of being ended.
    small.rlim_cur = 2048 + 16 + 5;
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
    const int rc = AVI_write_frame(avi, "frame-two-is-long", 17, 0);
    const int err = AVI_errno;
    // The limit is lifted before anything is compared: a failing QCOMPARE returns at once and
    // would leave it in force for the tests that follow.
    setrlimit(RLIMIT_FSIZE, &old);
    QCOMPARE(rc, -1);
    QCOMPARE(err, int(AVI_ERR_WRITE));

    QCOMPARE(AVI_write_frame(avi, "frame-3", 7, 0), 0);
    QCOMPARE(AVI_close(avi), 0);

    const QByteArray file = readAll(path);
    const QVector<AviIndexEntry> index = readAviIndex(file);
    QCOMPARE(index.size(), 2);
    QCOMPARE(le32(file, 48), 2u);
    for (const AviIndexEntry& e : index) {
        QCOMPARE(file.mid(int(e.offset), 4), QByteArray("00db"));
        QCOMPARE(le32(file, int(e.offset) + 4), e.length);
    }
    QCOMPARE(file.mid(int(index[1].offset) + 8, 7), QByteArray("frame-3"));
    // The chunk after the failure takes over the failed one's offset, so no half-written piece
    // stays between the two good chunks.
    QCOMPARE(index[1].offset, 2048u + 16u);
}

void TestAvilib::shorterRecordingLeavesNoTail()
{
    const QString path = m_dir.filePath("again.avi");
    avi_t* avi = openVideo(path);
    for (int i = 0; i < 3; ++i)
        QCOMPARE(AVI_write_frame(avi, "0123456789", 10, i == 0), 0);
    QCOMPARE(AVI_close(avi), 0);
    avi = openVideo(path);
    QCOMPARE(AVI_write_frame(avi, "abc", 3, 1), 0);
    QCOMPARE(AVI_close(avi), 0);
    const QByteArray file = readAll(path);
    // One chunk of 8 + 3 + 1 bytes and an index with one 16-byte entry make 2084. The first
    // recording was 2158 bytes long, so leftovers would show in the size.
    QCOMPARE(file.size(), 2048 + 12 + 8 + 16);
    QCOMPARE(int(le32(file, 4)), file.size() - 8);
    QCOMPARE(readAviIndex(file).size(), 1);
}

void TestAvilib::linkIsNotFollowed()
{
    const QString target = m_dir.filePath("precious.txt");
    QFile t(target);
    QVERIFY(t.open(QIODevice::WriteOnly));
    t.write("keep me");
    t.close();
    const QString link = m_dir.filePath("link.avi");
    QVERIFY(QFile::link(target, link));
    // Cleared first, so that the code compared below comes from this open.
    AVI_errno = 0;
    QVERIFY(!AVI_open_output_file(QFile::encodeName(link).constData()));
    QCOMPARE(AVI_errno, int(AVI_ERR_OPEN));
    QCOMPARE(readAll(target), QByteArray("keep me"));
}

void TestAvilib::sizeLimitRefusedBeforeWriting_data()
{
    QTest::addColumn<qint64>("position");  // where the next chunk would start
    QTest::addColumn<qint64>("bytes");
    QTest::newRow("one frame longer than the limit") << qint64(AVI_HEADERBYTES) << qint64(AVI_MAX_LEN) - 2048;
    // The chunk alone would fit: 8 + 40 bytes of the 64 left. The 16 that remain are too few for
    // an index, which needs 8 + 16 bytes for a single entry.
    QTest::newRow("short frame at the end of a long recording") << qint64(AVI_MAX_LEN) - 64 << qint64(40);
}

void TestAvilib::sizeLimitRefusedBeforeWriting()
{
    QFETCH(qint64, position);
    QFETCH(qint64, bytes);
    if (bytes > LONG_MAX)
        QSKIP("a frame length this large does not fit this machine's long");
    const QString path = m_dir.filePath("limit.avi");
    avi_t* avi = openVideo(path);
    QVERIFY(avi);
    const int64_t start = avi->pos;
    // Moving the position stands in for a recording of gigabytes. It is put back before the close,
    // which would otherwise work from the false end.
    avi->pos = position;
    // The limit is checked first: nothing is read or written.
    const int rc = AVI_write_frame(avi, "x", long(bytes), 1);
    avi->pos = start;
    QCOMPARE(rc, -1);
    QCOMPARE(AVI_errno, int(AVI_ERR_SIZELIM));
    QCOMPARE(AVI_close(avi), 0);
    QCOMPARE(readAll(path).size(), 2056);
}

QTEST_GUILESS_MAIN(TestAvilib)
#include "tst_avilib.moc"
