// The whole road from the stand-in camera through the worker threads, the
// encoder and the writer to the video file, read back by ffprobe and ffmpeg.
#include "capture/camerathread.h"
#include "capture/cedarxutil.h"
#include "capture/devicethread.h"
#include "capture/hwthread.h"
#include "capture/videosyscalls.h"
#include "capture/videothread.h"
#include "core/gdata.h"
#include "network/cmdutil.h"
#include "standin/camera_standin.h"
#include "tests/capture/capturetest.h"

#include <QFile>
#include <QJsonObject>
#include <QtTest>

#include <climits>

namespace {
// Paths as the device sees them; m_root->path() maps them into the temporary root.
const char kVideo[] = "/tmp/pupil_video.avi";
const char kLedVal[] = "/sys/module/vfe_v4l2/parameters/led_val";
} // namespace

// Four worker threads run through the whole test case and share g_pData with the test, which
// steers them by writing m_nCaptureState. The order of the slots matters: the first one watches
// the pass that the video thread starts by itself, and the last one replaces that thread.
class TestCapturePass : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void warmUpPassEndsIdleWithoutSignal();
    void aimReadingsOnlyOnTheCameraPage();
    void operatorPassRecordsPlayableVideo();
    void passWithoutLedLoops();
    void onlyOddMarkersAreRecorded();
    void hugeLoopCountEndsAtTheTimeLimit();
    void videoFileMissingAtStartKeepsServing();

private:
    // What the main window does to start a recording.
    bool startRecording(int ledLoop);
    // The file is whole and consistent: frames in the header, index entries,
    // packets and decoded frames agree. Under load a lit frame may come too
    // late to be recorded, so a pass may hold fewer than it asked for, never
    // more; `exact` where the count does not depend on timing.
    void checkVideo(int frames, bool exact = true);
    // Works only while the default system calls are a StandinCamera, since static_cast checks
    // nothing.
    StandinCamera* camera() { return static_cast<StandinCamera*>(defaultVideoSyscalls()); }

    TestRoot* m_root = nullptr;
    CameraThread* m_camera = nullptr;
    VideoThread* m_video = nullptr;
    DeviceThread* m_device = nullptr;
    HWThread* m_hw = nullptr;
    // Both counters are plain ints because queued connections change them on the test's own
    // thread. They grow only while events are processed, as in qWait() and the QTRY macros.
    int m_videoSignals = 0;
    int m_cameraSignals = 0;
};

void TestCapturePass::initTestCase()
{
    if (qEnvironmentVariableIsSet("PELORIN_EMULATED"))
        QSKIP("a 1920 x 1080 pass needs the encoder at the camera's 30 frames a second, which emulation cannot keep");
    m_root = new TestRoot;
    installLogCollector();
    initCaptureHub(m_root);
    // DeviceThread runs the Wi-Fi and clock steps through the command runner.
    if (!g_pCmdUtil)
        g_pCmdUtil = new CmdUtil(nullptr);
    // Set before the threads start, because the warm-up pass takes its length from it: one loop
    // gives at most 18 frames.
    g_pData->m_nLedLoop = 1;
    m_camera = new CameraThread;
    m_video = new VideoThread;
    m_device = new DeviceThread;
    m_hw = new HWThread;
    connect(m_camera, &CameraThread::camera_thread_signal, this, [this](int e) { QCOMPARE(e, 0); ++m_cameraSignals; },
            Qt::QueuedConnection);
    connect(m_video, &VideoThread::video_thread_signal, this, [this](int e) { QCOMPARE(e, 0); ++m_videoSignals; },
            Qt::QueuedConnection);
    m_camera->start();
    m_video->start();
    m_device->start();
    m_hw->start();
}

void TestCapturePass::cleanupTestCase()
{
    for (QThread* t : {static_cast<QThread*>(m_camera), static_cast<QThread*>(m_video),
                       static_cast<QThread*>(m_device), static_cast<QThread*>(m_hw)}) {
        // The pointers are still null when initTestCase() skipped before creating the threads.
        if (!t)
            continue;
        // A QThread must not be destroyed while it runs, so each is asked to stop and waited for
        // first. g_pData goes only after the last of its users has ended.
        t->requestInterruption();
        QVERIFY(t->wait(15000));
        delete t;
    }
    delete g_pData;
    g_pData = nullptr;
    delete m_root;
    m_root = nullptr;
}

bool TestCapturePass::startRecording(int ledLoop)
{
    g_pData->m_nCaptureState = CapturePreview;
    // Gives the worker threads time to notice the preview state before the file is opened.
    QTest::qWait(150);
    if (!g_pData->AVIFileOpen())
        return false;
    // Frames queued before this point would otherwise end up at the start of the new file.
    g_pData->H264Emptyqueue();
    g_pData->m_nLedLoop = ledLoop;
    // Set last, as the threads act on this state: file, queue and loop count have to be ready by
    // then.
    g_pData->m_nCaptureState = CaptureRecording;
    return true;
}

// A failed check leaves only this function, and the calling test runs on. An expected count of 0
// cannot be checked here, because flags.first() needs at least one packet.
void TestCapturePass::checkVideo(int expected, bool exact)
{
    const QString path = m_root->path(kVideo);
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QVector<AviIndexEntry> index = readAviIndex(f.readAll());
    const int frames = index.size();
    if (exact)
        QCOMPARE(frames, expected);
    else
        QVERIFY2(frames >= 1 && frames <= expected, qPrintable(QString("%1 of %2").arg(frames).arg(expected)));

    QString error;
    const QJsonObject stream = probeVideo(path, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(stream.value("codec_name").toString(), QString("h264"));
    QCOMPARE(stream.value("width").toInt(), 1920);
    QCOMPARE(stream.value("height").toInt(), 1080);
    QCOMPARE(stream.value("r_frame_rate").toString(), QString("15/1"));
    QCOMPARE(stream.value("nb_frames").toString(), QString::number(frames));
    QCOMPARE(stream.value("nb_read_frames").toString(), QString::number(frames));
    const QStringList flags = probePacketFlags(path);
    QCOMPARE(flags.size(), frames);
    // Bit 0x10 of an index entry marks a key frame in AVI and has to agree with ffprobe's K for
    // the same packet.
    for (int i = 0; i < frames; ++i)
        QCOMPARE(flags[i].startsWith('K'), (index[i].flags & 0x10) != 0);
    QVERIFY(flags.first().startsWith('K'));

    int rc = -1;
    QCOMPARE(decodeErrors(path, &rc), QString());
    QCOMPARE(rc, 0);
}

void TestCapturePass::warmUpPassEndsIdleWithoutSignal()
{
    // The pass starts on its own and ends back in the idle state.
    QTRY_COMPARE_WITH_TIMEOUT(g_pData->m_nCaptureState.load(), int(CaptureRecording), 5000);
    QTRY_COMPARE_WITH_TIMEOUT(g_pData->m_nCaptureState.load(), int(CaptureIdle), 10000);
    QVERIFY(g_pData->m_bCameraOpened);
    QVERIFY(takeLog().contains("Camera open succeed"));
    // Leaves a late signal time to arrive; read at once, a count of 0 would not show that none was
    // sent.
    QTest::qWait(700);
    QCOMPARE(m_videoSignals, 0);
    checkVideo(18, false);
}

void TestCapturePass::aimReadingsOnlyOnTheCameraPage()
{
    const int unset = -12345;
    g_pData->m_nCaptureState = CaptureIdle;
    // Lets a reading already under way finish before the marker values are set; otherwise it could
    // overwrite them and look like a new one.
    QTest::qWait(150);
    g_pData->m_nDistance = unset;
    g_pData->m_nPitch = unset;
    QTest::qWait(300);
    QCOMPARE(g_pData->m_nDistance.load(), unset);
    QCOMPARE(g_pData->m_nPitch.load(), unset);
    g_pData->m_nCaptureState = CapturePreview;
    QTRY_VERIFY_WITH_TIMEOUT(g_pData->m_nDistance != unset && g_pData->m_nPitch != unset, 2000);
    g_pData->m_nCaptureState = CaptureIdle;
}

void TestCapturePass::operatorPassRecordsPlayableVideo()
{
    // The camera page first: previews come.
    g_pData->m_nCaptureState = CapturePreview;
    const int before = m_cameraSignals;
    g_pData->m_bPreviewRequest = true;
    QTRY_VERIFY_WITH_TIMEOUT(m_cameraSignals > before, 3000);
    g_pData->m_bPreviewRequest = false;
    QVERIFY(g_pData->m_nPreviewBrightness > 0);
    const unsigned char* preview = g_pData->m_pPreviewBuf;
    // The brightest and the darkest preview byte must lie more than 100 levels apart, so a nearly
    // flat picture fails.
    QVERIFY(*std::max_element(preview, preview + 880 * 330) > *std::min_element(preview, preview + 880 * 330) + 100);

    const int done = m_videoSignals;
    QVERIFY(startRecording(2));
    QTRY_COMPARE_WITH_TIMEOUT(m_videoSignals, done + 1, 10000);
    QCOMPARE(g_pData->m_nCaptureState.load(), int(CaptureDone));
    // Two loops of 18 lit frames each give the upper limit of 36.
    checkVideo(36, false);
    g_pData->m_nCaptureState = CaptureIdle;
}

void TestCapturePass::passWithoutLedLoops()
{
    const int done = m_videoSignals;
    QVERIFY(startRecording(0));
    QTRY_COMPARE_WITH_TIMEOUT(m_videoSignals, done + 1, 5000);
    QCOMPARE(g_pData->m_nCaptureState.load(), int(CaptureDone));
    QFile f(m_root->path(kVideo));
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray file = f.readAll();
    QCOMPARE(file.size(), 2056);
    // Offset 48 is the frame total of the AVI main header: 12 bytes of RIFF header, 12 of list
    // header and 8 of chunk header, then the fifth 4-byte field.
    QCOMPARE(le32(file, 48), 0u);
    QCOMPARE(m_root->read("/sys/module/vfe_v4l2/parameters/led_loop"), QByteArray("0"));
    QCOMPARE(m_root->read(kLedVal), QByteArray("2"));
    g_pData->m_nCaptureState = CaptureIdle;
}

void TestCapturePass::onlyOddMarkersAreRecorded()
{
    // No LED parameter to write: the driver's values below are all there is.
    QVERIFY(QFile::remove(m_root->path(kLedVal)));
    takeLog();
    const int done = m_videoSignals;
    QVERIFY(startRecording(1));
    // The markers are set only once the encoder runs, so that none of them is used up before
    // recording can take its frame.
    QTRY_VERIFY_WITH_TIMEOUT(g_pData->m_pCedarxUtil.load()->isStarted(), 3000);
    // Five of these are both positive and odd: 1, 3, 5, 7 and 9. The odd negatives -1 and -3 must
    // not count, nor must INT_MIN, so the result is exactly 5 whatever the timing.
    camera()->setMarkers({-1, 1, 2, 3, 0, 5, 4, -3, 7, 6, INT_MIN, 9, 8});
    QTRY_COMPARE_WITH_TIMEOUT(m_videoSignals, done + 1, 10000);
    QVERIFY(takeLog().contains(QString("sysfileWrite[%1]error").arg(kLedVal)));
    checkVideo(5);
    // Puts the parameter file back for the passes that follow.
    m_root->write(kLedVal, QByteArray());
    g_pData->m_nCaptureState = CaptureIdle;
}

void TestCapturePass::hugeLoopCountEndsAtTheTimeLimit()
{
    const int done = m_videoSignals;
    QElapsedTimer t;
    t.start();
    QVERIFY(startRecording(INT_MAX));
    // INT_MAX loops of 18 frames do not even fit in an int, so only the time limit can end this
    // pass within the 10 seconds.
    QTRY_COMPARE_WITH_TIMEOUT(m_videoSignals, done + 1, 10000);
    QVERIFY(t.elapsed() >= 5000);
    // At most 15 lit frames a second for at most 6 seconds.
    checkVideo(90, false);
    g_pData->m_nCaptureState = CaptureIdle;
}

void TestCapturePass::videoFileMissingAtStartKeepsServing()
{
    // A fresh video thread whose file cannot be opened (a link is in the way).
    m_video->requestInterruption();
    QVERIFY(m_video->wait(5000));
    // QFile::link() does not replace an existing file, so the video has to go first.
    QFile::remove(m_root->path(kVideo));
    QVERIFY(QFile::link(m_root->path("/tmp/elsewhere.avi"), m_root->path(kVideo)));
    takeLog();
    delete m_video;
    // Stored in m_video as well, so that cleanupTestCase() stops and deletes the new thread.
    auto* video = m_video = new VideoThread;
    connect(video, &VideoThread::video_thread_signal, this, [this] { ++m_videoSignals; }, Qt::QueuedConnection);
    video->start();
    QStringList log;
    // Each takeLog() empties the collector, so the polls are added up in log.
    QTRY_VERIFY_WITH_TIMEOUT((log += takeLog()).contains("AVI File open failed"), 3000);
    QTest::qWait(300);
    QVERIFY(video->isRunning());
    QCOMPARE(g_pData->m_nCaptureState.load(), int(CaptureIdle));
    // The link's target was not created, so the open did not go through the link.
    QVERIFY(!QFile::exists(m_root->path("/tmp/elsewhere.avi")));

    // The operator's first pass is an ordinary one and signals.
    QFile::remove(m_root->path(kVideo));
    const int done = m_videoSignals;
    QVERIFY(startRecording(1));
    QTRY_COMPARE_WITH_TIMEOUT(m_videoSignals, done + 1, 10000);
    checkVideo(18, false);
    g_pData->m_nCaptureState = CaptureIdle;
}

QTEST_MAIN(TestCapturePass)
#include "tst_capturepass.moc"
