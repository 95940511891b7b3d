/*
 * Tests how the machine's processors are split between the program and the threads that play the
 * camera sensor and the video engine. The switch and the plan are checked as plain functions over
 * tables; the last test applies the plan and reads the processor sets back from the kernel, for
 * its own thread, a new one and the whole process. It derives its expectations from the processors
 * it finds, so it also holds on a machine too small to split.
 */
#include "capture/cedarxutil.h"
#include "capture/v4l2device.h"
#include "capture/videosyscalls.h"
#include "standin/camera_standin.h"
#include "standin/hardwarecores.h"
#include "tests/capture/capturetest.h"

#include <QDir>
#include <QFile>
#include <QtTest>

#include <pthread.h>

#include <thread>
#include <vector>

using CpuList = std::vector<int>;
// Lets Qt Test keep a CpuList in a data column and QFETCH hand it back.
Q_DECLARE_METATYPE(CpuList)

namespace {

CpuList range(int from, int to)
{
    CpuList v;
    for (int c = from; c <= to; ++c)
        v.push_back(c);
    return v;
}

// Reads the kernel's list form: "0-2,5" becomes 0, 1, 2, 5. A part without a dash is a range of
// one, and an empty part is skipped.
CpuList parseList(const QByteArray& text)
{
    CpuList v;
    for (const QByteArray& part : text.trimmed().split(',')) {
        const QList<QByteArray> ends = part.split('-');
        if (ends.isEmpty() || ends[0].isEmpty())
            continue;
        const int from = ends[0].toInt(), to = ends.size() > 1 ? ends[1].toInt() : from;
        for (int c = from; c <= to; ++c)
            v.push_back(c);
    }
    return v;
}

CpuList threadCpus()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    pthread_getaffinity_np(pthread_self(), sizeof(set), &set);
    CpuList v;
    // Counts upwards, so the list comes out sorted like the planned ones and can be compared
    // directly.
    for (int c = 0; c < CPU_SETSIZE; ++c)
        if (CPU_ISSET(c, &set))
            v.push_back(c);
    return v;
}

CpuList onNewThread()
{
    CpuList v;
    // A new thread inherits the processor set of its creator, so this shows what threads started
    // from here on get.
    std::thread([&v] { v = threadCpus(); }).join();
    return v;
}

// The processors of each thread of this process, from the kernel.
QVector<CpuList> allThreads()
{
    QVector<CpuList> lists;
    for (const QString& tid : QDir("/proc/self/task").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile f("/proc/self/task/" + tid + "/status");
        // A thread may end between the listing and this open; it is then left out.
        if (!f.open(QIODevice::ReadOnly))
            continue;
        // The key with its colon is 18 characters long; parseList trims the tab behind it.
        for (const QByteArray& line : f.readAll().split('\n'))
            if (line.startsWith("Cpus_allowed_list:"))
                lists.append(parseList(line.mid(18)));
    }
    return lists;
}

} // namespace

class TestHardwareCores : public QObject
{
    Q_OBJECT
private slots:
    void switchedOn_data();
    void switchedOn();
    void planFor_data();
    void planFor();
    void placesTheStandinHardware();
};

void TestHardwareCores::switchedOn_data()
{
    QTest::addColumn<QByteArray>("value");
    // An empty QByteArray still yields a non-null pointer, so the null case needs a column of its
    // own.
    QTest::addColumn<bool>("unset");
    QTest::addColumn<bool>("on");
    QTest::newRow("not set: the program's default") << QByteArray() << true << false;
    QTest::newRow("empty") << QByteArray("") << false << false;
    QTest::newRow("0") << QByteArray("0") << false << false;
    QTest::newRow("1") << QByteArray("1") << false << true;
    QTest::newRow("1 and a space") << QByteArray("1 ") << false << false;
    QTest::newRow("yes") << QByteArray("yes") << false << false;
}

void TestHardwareCores::switchedOn()
{
    QFETCH(QByteArray, value);
    QFETCH(bool, unset);
    QFETCH(bool, on);
    QCOMPARE(HardwareCores::switchedOn(unset ? nullptr : value.constData()), on);
}

void TestHardwareCores::planFor_data()
{
    QTest::addColumn<CpuList>("allowed");
    QTest::addColumn<bool>("placed");
    QTest::addColumn<CpuList>("sensor");
    QTest::addColumn<CpuList>("engine");
    QTest::addColumn<CpuList>("program");
    QTest::newRow("none") << CpuList{} << false << CpuList{} << CpuList{} << CpuList{};
    QTest::newRow("four processors: nothing to spare") << range(0, 3) << false << CpuList{} << CpuList{}
                                                       << CpuList{};
    QTest::newRow("seven: one short") << range(0, 6) << false << CpuList{} << CpuList{} << CpuList{};
    // Eight is the smallest set that is split: the last processor for the sensor, the four before
    // it for the engine, the rest for the program.
    QTest::newRow("eight: three left to the program")
        << range(0, 7) << true << CpuList{7} << range(3, 6) << range(0, 2);
    QTest::newRow("fifteen") << range(0, 14) << true << CpuList{14} << range(10, 13) << range(0, 9);
    // The split goes by position in the list, not by processor number.
    QTest::newRow("a set with gaps (taskset)") << CpuList{1, 3, 4, 6, 8, 9, 11, 20} << true << CpuList{20}
                                               << CpuList{6, 8, 9, 11} << CpuList{1, 3, 4};
}

void TestHardwareCores::planFor()
{
    QFETCH(CpuList, allowed);
    QFETCH(bool, placed);
    QFETCH(CpuList, sensor);
    QFETCH(CpuList, engine);
    QFETCH(CpuList, program);
    const HardwareCores::Plan plan = HardwareCores::planFor(allowed);
    QCOMPARE(plan.placed, placed);
    QCOMPARE(plan.sensor, sensor);
    QCOMPARE(plan.engine, engine);
    QCOMPARE(plan.program, program);
}

void TestHardwareCores::placesTheStandinHardware()
{
    const CpuList all = threadCpus();
    const HardwareCores::Plan plan = HardwareCores::planFor(all);
    // Until the program keeps off, nothing moves.
    CpuList before;
    bool entered = true;
    // Tried on a separate thread, so a move would not stick to the test's own. entered starts as
    // true, so only a false from enter() passes.
    std::thread([&] {
        entered = HardwareCores::enter(HardwareCores::Unit::CameraSensor);
        before = threadCpus();
    }).join();
    QVERIFY(!entered);
    QCOMPARE(before, all);

    // Switched off, as the program runs by default, nothing is placed.
    qunsetenv(HardwareCores::kSwitch);
    QVERIFY(!HardwareCores::keepProgramOff());
    QCOMPARE(threadCpus(), all);
    QCOMPARE(onNewThread(), all);
    {
        cedarxutil encoder(1920, 1080, 1920, 1080);
        QCOMPARE(encoder.StartH264CedarX(), 1);
        if (plan.placed)
            QCOMPARE(allThreads().count(plan.engine), 0);
        encoder.CloseCedarX();
    }

    qputenv(HardwareCores::kSwitch, "1");
    QCOMPARE(HardwareCores::keepProgramOff(), plan.placed);
    // With fewer than eight processors the switch changes nothing, and the program keeps the full
    // set.
    const CpuList program = plan.placed ? plan.program : all;
    QCOMPARE(threadCpus(), program);
    QCOMPARE(onNewThread(), program);
    {
        // A program started here runs on the whole machine.
        const HardwareCores::Scope everyProcessor;
        // Holds only while the Scope object lives; the end of the block puts the program's set
        // back.
        QCOMPARE(threadCpus(), all);
    }
    QCOMPARE(threadCpus(), program);

    // The encoder's slice threads run on the engine's processors, the caller
    // stays where it was.
    {
        cedarxutil encoder(1920, 1080, 1920, 1080);
        QCOMPARE(encoder.StartH264CedarX(), 1);
        QCOMPARE(threadCpus(), program);
        // Counted between start and close, while the slice threads exist.
        if (plan.placed)
            QVERIFY(allThreads().count(plan.engine) >= 4);
        encoder.CloseCedarX();
    }

    // The camera draws its frames on the sensor's processor.
    StandinCamera camera;
    // Installed before the device opens and removed after the device's block has ended, while
    // camera, a local object, is still alive.
    setVideoSyscalls(&camera);
    {
        V4l2Device dev(1920, 1080);
        QCOMPARE(dev.open_device(), 0);
        QCOMPARE(dev.start_capture(), 0);
        void *vir = nullptr, *phys = nullptr;
        int marker = 0, length = 0;
        QCOMPARE(dev.pull_frame(&vir, &phys, &marker, &length, true), 0);
        const QVector<CpuList> threads = allThreads();
        // Without a placement plan.sensor is empty, and no thread has an empty set, hence 0.
        QCOMPARE(threads.count(plan.sensor), plan.placed ? 1 : 0);
        // Nothing of the program's runs on the hardware's processors.
        for (const CpuList& cpus : threads)
            QVERIFY(cpus == program || cpus == plan.sensor || cpus == plan.engine || cpus == all);
        QCOMPARE(dev.push_frame(), 0);
        dev.stop_capture();
        dev.close_device();
    }
    setVideoSyscalls(nullptr);
}

QTEST_MAIN(TestHardwareCores)
#include "tst_hardwarecores.moc"
