#include "capture/cedarxutil.h"
#include "capture/v4l2device.h"
#include "capture/videosyscalls.h"
#include "core/gdata.h"
#include "standin/camera_standin.h"
#include "tests/capture/capturetest.h"

#include <QFile>
#include <QtTest>

#include <linux/videodev2.h>

namespace {

enum Fault { NoFault, FailOpen, FailQuerycap, OtherSize, OtherPixelFormat, ShortBuffers, FailReqbufs, FailMmapQuery };

// Counts the exit requests posted to the application and keeps them from
// ending the test.
class ExitCatcher : public QObject
{
public:
    // Not reset between tests, so the tests that expect 0 have to run before
    // restartAtMostOncePerProcess().
    int posted = 0;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // A queued call to a slot such as quit() reaches the application object as a MetaCall
        // event. Returning true ends its delivery: the call is counted but never carried out, and
        // the event loop goes on.
        if (watched == QCoreApplication::instance() && event->type() == QEvent::MetaCall) {
            ++posted;
            return true;
        }
        return false;
    }
};

} // namespace

// addColumn<Fault>() and QFETCH need the enum known to Qt's meta-type system. The macro belongs at
// global scope, hence outside the anonymous namespace.
Q_DECLARE_METATYPE(Fault)

class TestCameraDevice : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void grantedBuffers_data();
    void grantedBuffers();
    void openFailures_data();
    void openFailures();
    void framesComeWithTheirBuffer();
    void framesCarryFreshNoise();
    void pushBeforePull();
    void singleFailureIsForgiven_data();
    void singleFailureIsForgiven();
    void retryCountFile_data();
    void retryCountFile();
    void noRestartOnceTheCountIsSpent();
    void restartAtMostOncePerProcess();
    void reopenKeepsOneEncoder();

private:
    TestRoot* m_root = nullptr;
    StandinCamera* m_camera = nullptr;
    ExitCatcher m_exits;
};

void TestCameraDevice::initTestCase()
{
    // The root comes first because the hub is built on it; cleanupTestCase() takes the two down in
    // the opposite order.
    m_root = new TestRoot;
    installLogCollector();
    initCaptureHub(m_root);
    QCoreApplication::instance()->installEventFilter(&m_exits);
}

void TestCameraDevice::cleanupTestCase()
{
    QCoreApplication::instance()->removeEventFilter(&m_exits);
    delete g_pData;
    g_pData = nullptr;
    delete m_root;
    m_root = nullptr;
}

void TestCameraDevice::init()
{
    m_camera = new StandinCamera;
    m_camera->setPaced(false);
    setVideoSyscalls(m_camera);
    // A count left by the test before would decide whether this one may restart; with no file the
    // count reads 2.
    QFile::remove(m_root->path("/tmp/camera.txt"));
    // Empties the collector, so that a test finds only lines logged since its own start.
    takeLog();
}

void TestCameraDevice::cleanup()
{
    setVideoSyscalls(nullptr);
    delete m_camera;
    m_camera = nullptr;
}

// The rows take both ends of the accepted range, 2 and 5, and one step outside each: 1 is too few,
// 6 is more than was asked for.
void TestCameraDevice::grantedBuffers_data()
{
    QTest::addColumn<int>("granted");
    QTest::addColumn<bool>("opens");
    QTest::newRow("1 refused") << 1 << false;
    QTest::newRow("2 kept") << 2 << true;
    QTest::newRow("3 kept") << 3 << true;
    QTest::newRow("5 as asked") << 5 << true;
    QTest::newRow("6 refused") << 6 << false;
}

void TestCameraDevice::grantedBuffers()
{
    QFETCH(int, granted);
    QFETCH(bool, opens);
    // Has to be set before open_device(), which is where the buffers are requested and mapped.
    m_camera->grantBuffers(granted);
    V4l2Device dev(1920, 1080);
    QCOMPARE(dev.open_device(), opens ? 0 : -1);
    if (opens) {
        QCOMPARE(dev.bufferCount(), granted);
        QCOMPARE(m_camera->stats().mapped, granted);
        QCOMPARE(dev.start_capture(), 0);
        // Every granted buffer circulates.
        for (int i = 0; i < granted * 2; ++i) {
            void *vir = nullptr, *phys = nullptr;
            int marker = 0, length = 0;
            QCOMPARE(dev.pull_frame(&vir, &phys, &marker, &length, true), 0);
            // Giving each buffer back is what lets the loop run for twice the granted number: with
            // 3 buffers, pulls 4 to 6 can only be served by ones pushed earlier.
            QCOMPARE(dev.push_frame(), 0);
        }
        QCOMPARE(dev.stop_capture(), 0);
    } else {
        QVERIFY(takeLog().contains("ioctl VIDIOC_REQBUFS error"));
    }
    // Closing returns 0 after a refused open too, and in both cases leaves no mapping and no open
    // device behind.
    QCOMPARE(dev.close_device(), 0);
    QCOMPARE(m_camera->stats().mapped, 0);
    QVERIFY(!m_camera->stats().open);
}

void TestCameraDevice::openFailures_data()
{
    QTest::addColumn<Fault>("fault");
    QTest::addColumn<QString>("logged");
    QTest::newRow("no device") << FailOpen << "open_device FAIL";
    QTest::newRow("capabilities unreadable") << FailQuerycap
                                             << "Error opening device /dev/video: unable to query device.";
    QTest::newRow("driver picks another size") << OtherSize << "Format not granted";
    QTest::newRow("driver picks another pixel format") << OtherPixelFormat << "Format not granted";
    QTest::newRow("buffers shorter than a frame") << ShortBuffers << "Buffer too short";
    QTest::newRow("buffers refused") << FailReqbufs << "ioctl VIDIOC_REQBUFS fail";
    QTest::newRow("buffer not described") << FailMmapQuery << "ioctl VIDIOC_QUERYBUF error";
}

void TestCameraDevice::openFailures()
{
    QFETCH(Fault, fault);
    QFETCH(QString, logged);
    switch (fault) {
    case FailOpen: m_camera->failOpen(true); break;
    case FailQuerycap: m_camera->failIoctl(VIDIOC_QUERYCAP); break;
    // The pixel format is the right one here, so only the size can cause the refusal; the next
    // case turns that round.
    case OtherSize: m_camera->forceFormat(1280, 720, V4L2_PIX_FMT_NV21); break;
    case OtherPixelFormat: m_camera->forceFormat(1920, 1080, V4L2_PIX_FMT_YUYV); break;
    // 1920 * 1080 = 2073600 bytes hold the brightness plane alone; a whole NV21 frame needs half
    // as much again, 3110400.
    case ShortBuffers: m_camera->shortBuffers(1920 * 1080); break;
    case FailReqbufs: m_camera->failIoctl(VIDIOC_REQBUFS); break;
    case FailMmapQuery: m_camera->failIoctl(VIDIOC_QUERYBUF, 1); break;
    case NoFault: break;
    }
    // Through the hub, as VideoThread opens it.
    QCOMPARE(g_pData->V4l2DeviceOpen(), 0);
    QVERIFY2(takeLog().contains(logged), qPrintable(logged));
    QVERIFY(!g_pData->m_bCameraOpened);
    g_pData->V4l2DeviceClose();
    QCOMPARE(g_pData->m_pV4l2Device, nullptr);
    QCOMPARE(m_camera->stats().mapped, 0);
    QVERIFY(!m_camera->stats().open);
}

void TestCameraDevice::framesComeWithTheirBuffer()
{
    // The markers come out one per frame and in this order. The -1 is passed on like the others,
    // so a pull that returned 0 may still carry a negative marker.
    m_camera->setMarkers({7, 8, -1});
    V4l2Device dev(1920, 1080);
    QCOMPARE(dev.open_device(), 0);
    QCOMPARE(dev.set_gain(42), 0);
    QCOMPARE(dev.set_exposure(300), 0);
    QCOMPARE(dev.get_gain(), 42);
    QCOMPARE(dev.get_exposure(), 300);
    QCOMPARE(dev.start_capture(), 0);
    QSet<void*> buffers;
    QVector<int> markers;
    for (int i = 0; i < 3; ++i) {
        void *vir = nullptr, *phys = nullptr;
        int marker = 0, length = 0;
        QCOMPARE(dev.pull_frame(&vir, &phys, &marker, &length, true), 0);
        QVERIFY(vir);
        // At least 3110400 bytes, the brightness plane and the half-size colour plane; the buffer
        // itself may be longer.
        QVERIFY(length >= 1920 * 1080 * 3 / 2);
        // A scene is there: the picture is not flat.
        const auto* y = static_cast<const unsigned char*>(vir);
        QVERIFY(y[540 * 1920 + 960] != y[10]);
        buffers.insert(vir);
        markers.append(marker);
        QCOMPARE(dev.push_frame(), 0);
    }
    QCOMPARE(markers, (QVector<int>{7, 8, -1}));
    // Each buffer was given back at once, yet three pulls gave three addresses: the buffers are
    // used in turn.
    QCOMPARE(buffers.size(), 3);
    dev.stop_capture();
    dev.close_device();
}

void TestCameraDevice::framesCarryFreshNoise()
{
    V4l2Device dev(1920, 1080);
    QCOMPARE(dev.open_device(), 0);
    QCOMPARE(dev.start_capture(), 0);
    // Frames pulled one after the other are never the same picture.
    QVector<QByteArray> pulled;
    for (int i = 0; i < 4; ++i) {
        void *vir = nullptr, *phys = nullptr;
        int marker = 0, length = 0;
        QCOMPARE(dev.pull_frame(&vir, &phys, &marker, &length, true), 0);
        // A deep copy of the brightness plane, because after push_frame() the camera may write its
        // next picture into the same buffer.
        pulled << QByteArray(static_cast<const char*>(vir), 1920 * 1080);
        QCOMPARE(dev.push_frame(), 0);
    }
    for (int i = 1; i < pulled.size(); ++i)
        QVERIFY(pulled[i] != pulled[i - 1]);

    // A frame number always gives the same picture; the next one differs in
    // most pixels by the noise alone, its overall brightness the same.
    QByteArray a(1920 * 1080, 0), b(1920 * 1080, 0), c(1920 * 1080, 0);
    auto draw = [this](QByteArray& to, uint32_t number) {
        m_camera->renderFrame(reinterpret_cast<unsigned char*>(to.data()), true, number);
    };
    draw(a, 7);
    draw(b, 7);
    draw(c, 8);
    QCOMPARE(a, b);
    qint64 changed = 0, sumA = 0, sumC = 0;
    for (int i = 0; i < a.size(); ++i) {
        changed += a[i] != c[i];
        // Through uchar the bytes count as 0 to 255; where char is signed, a grey level of 200
        // would add -56 and spoil the sum.
        sumA += uchar(a[i]);
        sumC += uchar(c[i]);
    }
    QVERIFY2(changed > a.size() / 2, qPrintable(QString::number(changed)));
    QVERIFY(qAbs(sumA - sumC) < a.size());  // within one grey level on average
    dev.stop_capture();
    dev.close_device();
}

void TestCameraDevice::pushBeforePull()
{
    V4l2Device dev(1920, 1080);
    QCOMPARE(dev.open_device(), 0);
    QCOMPARE(dev.start_capture(), 0);
    // Drops whatever opening and starting have logged, since the whole list is compared below and
    // has to hold the one error line only.
    takeLog();
    QCOMPARE(dev.push_frame(), -1);
    QCOMPARE(takeLog(), QStringList{"push_frame error"});
    dev.close_device();
}

void TestCameraDevice::singleFailureIsForgiven_data()
{
    QTest::addColumn<QString>("fault");
    QTest::newRow("failed dequeue") << "dqbuf";
    QTest::newRow("index past the table") << "index";
    QTest::newRow("time-out") << "timeout";
}

// Two rounds make two failures in all, but never two in a row. Two in a row is what sets off a
// restart, as the tests further down show, so a good pull has to end the run of failures.
void TestCameraDevice::singleFailureIsForgiven()
{
    QFETCH(QString, fault);
    V4l2Device dev(1920, 1080);
    QCOMPARE(dev.open_device(), 0);
    QCOMPARE(dev.start_capture(), 0);
    void *vir = nullptr, *phys = nullptr;
    int marker = 0, length = 0;
    // Alternating bad and good pulls never restart.
    for (int round = 0; round < 2; ++round) {
        if (fault == "dqbuf")
            m_camera->failDequeues(1);
        else if (fault == "index")
            m_camera->badIndexOnce();
        else
            m_camera->timeOut(1);
        // The armed fault hits just one pull. Only the good pull after it is paired with a
        // push_frame().
        QCOMPARE(dev.pull_frame(&vir, &phys, &marker, &length, true), -1);
        QCOMPARE(dev.pull_frame(&vir, &phys, &marker, &length, true), 0);
        QCOMPARE(dev.push_frame(), 0);
    }
    QVERIFY(!takeLog().contains("too much VIDIOC_DQBUF error, restart device"));
    // init() removed the file and a restart would have written it, so its absence shows that no
    // count was spent.
    QVERIFY(!QFile::exists(m_root->path("/tmp/camera.txt")));
    QCOMPARE(m_exits.posted, 0);
    dev.close_device();
}

// The whole text has to be a number once the blanks around it are gone: " 1\n" gives 1, but "3x"
// gives the default of 2, not 3. A 0 is a valid count and is not mistaken for a failed read.
void TestCameraDevice::retryCountFile_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("exists");
    QTest::addColumn<int>("count");
    QTest::newRow("missing") << QByteArray() << false << 2;
    QTest::newRow("blank, 1, newline") << QByteArray(" 1\n") << true << 1;
    QTest::newRow("letters") << QByteArray("abc") << true << 2;
    QTest::newRow("empty") << QByteArray("") << true << 2;
    QTest::newRow("zero") << QByteArray("0") << true << 0;
    QTest::newRow("digits then letters") << QByteArray("3x") << true << 2;
}

void TestCameraDevice::retryCountFile()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, exists);
    QFETCH(int, count);
    if (exists)
        m_root->write("/tmp/camera.txt", content);
    QCOMPARE(g_pData->getCameraRetryCount(), count);
    // In the row with 0 this stores -1, so the setter has to write negative numbers too.
    QVERIFY(g_pData->setCameraRetryCount(count - 1));
    QCOMPARE(m_root->read("/tmp/camera.txt"), QByteArray::number(count - 1));
}

void TestCameraDevice::noRestartOnceTheCountIsSpent()
{
    m_root->write("/tmp/camera.txt", "0");
    // A link planted in the count's place is not followed.
    m_root->write("/tmp/elsewhere.txt", "5");
    V4l2Device dev(1920, 1080);
    QCOMPARE(dev.open_device(), 0);
    QCOMPARE(dev.start_capture(), 0);
    // The second and the third failed pull each reach the restart threshold, hence two log lines
    // of either kind. With the count at 0 neither changes the file nor posts an exit.
    m_camera->failDequeues(3);
    void *vir = nullptr, *phys = nullptr;
    int marker = 0, length = 0;
    for (int i = 0; i < 3; ++i)
        QCOMPARE(dev.pull_frame(&vir, &phys, &marker, &length, true), -1);
    const QStringList log = takeLog();
    QCOMPARE(log.count("too much VIDIOC_DQBUF error, restart device"), 2);
    QCOMPARE(log.count("RetryCount: 0"), 2);
    QCOMPARE(m_root->read("/tmp/camera.txt"), QByteArray("0"));
    // An exit request would still be waiting in the event queue, so the queue is run before the
    // counter is read; without this a 0 would prove nothing.
    QCoreApplication::processEvents();
    QCOMPARE(m_exits.posted, 0);
    // The same open device delivers again once the faults are used up.
    QCOMPARE(dev.pull_frame(&vir, &phys, &marker, &length, true), 0);
    dev.close_device();

    QFile::remove(m_root->path("/tmp/camera.txt"));
    QVERIFY(QFile::link(m_root->path("/tmp/elsewhere.txt"), m_root->path("/tmp/camera.txt")));
    // Following the link would give 5, so 2 is the default for a file that was not read. The write
    // then replaces the link itself: its target keeps 5 while the count's own path reads 1.
    QCOMPARE(g_pData->getCameraRetryCount(), 2);
    QVERIFY(g_pData->setCameraRetryCount(1));
    QCOMPARE(m_root->read("/tmp/elsewhere.txt"), QByteArray("5"));
    QCOMPARE(m_root->read("/tmp/camera.txt"), QByteArray("1"));
}

// Last: the count is spent once per process.
void TestCameraDevice::restartAtMostOncePerProcess()
{
    m_root->write("/tmp/camera.txt", " 1\n");
    V4l2Device dev(1920, 1080);
    QCOMPARE(dev.open_device(), 0);
    QCOMPARE(dev.start_capture(), 0);
    // Six failures cover the six pulls below: two that lead to the restart and four after it.
    m_camera->failDequeues(6);
    void *vir = nullptr, *phys = nullptr;
    int marker = 0, length = 0;
    QCOMPARE(dev.pull_frame(&vir, &phys, &marker, &length, true), -1);
    QCOMPARE(m_root->read("/tmp/camera.txt"), QByteArray(" 1\n"));
    // The second failure in a row spends the count, from 1 to 0; the first left the file as it
    // was, down to the blank and the newline.
    QCOMPARE(dev.pull_frame(&vir, &phys, &marker, &length, true), -1);
    QCOMPARE(m_root->read("/tmp/camera.txt"), QByteArray("0"));
    // The request waits for the GUI thread's event loop.
    QCOMPARE(m_exits.posted, 0);
    QCoreApplication::processEvents();
    QCOMPARE(m_exits.posted, 1);

    // Until the process has gone, further failures spend nothing more.
    m_root->write("/tmp/camera.txt", "4");
    // Four failures in a row and a count of 4 would be enough for another restart, so it is not
    // the file that holds it back.
    for (int i = 0; i < 4; ++i)
        QCOMPARE(dev.pull_frame(&vir, &phys, &marker, &length, true), -1);
    QCoreApplication::processEvents();
    QCOMPARE(m_exits.posted, 1);
    QCOMPARE(m_root->read("/tmp/camera.txt"), QByteArray("4"));
    dev.close_device();
}

// Closing clears the hub's pointer but keeps the encoder object, and the next open publishes the
// same address again. The pointer taken before the close therefore stays usable after it.
void TestCameraDevice::reopenKeepsOneEncoder()
{
    // The hub's open returns 1 for success and 0 for failure, unlike V4l2Device::open_device()
    // with its 0 and -1.
    QCOMPARE(g_pData->V4l2DeviceOpen(), 1);
    cedarxutil* encoder = g_pData->m_pCedarxUtil;
    QVERIFY(encoder);
    QCOMPARE(encoder->StartH264CedarX(), 1);
    g_pData->V4l2DeviceClose();
    QCOMPARE(g_pData->m_pCedarxUtil.load(), nullptr);
    // A thread still holding the encoder finds it closed, not freed.
    QVERIFY(!encoder->isStarted());

    g_pData->m_bCameraOpened = false;
    QCOMPARE(g_pData->V4l2DeviceOpen(), 1);
    QCOMPARE(g_pData->m_pCedarxUtil.load(), encoder);
    g_pData->V4l2DeviceClose();
    g_pData->m_bCameraOpened = false;
    QVERIFY(!m_camera->stats().open);
}

QTEST_MAIN(TestCameraDevice)
#include "tst_cameradevice.moc"
