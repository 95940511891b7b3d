/*
 * Tests the ring queue by itself and then as the hub uses it to pass encoded frames from the
 * encoder to a writer. H264Enqueue copies the hub's current frame into a new record, and
 * H264Dequeue moves the oldest record to m_pH264Frame, from where the consumer takes it over and
 * frees it. A full queue makes the enqueue wait as long as the capture state says recording. The
 * hub cases share one queue, so they empty it before they begin.
 */
#include "capture/OSAL_Queue.h"
#include "capture/h264frame.h"
#include "core/gdata.h"
#include "tests/capture/capturetest.h"

#include <QtTest>

#include <cstdint>
#include <cstring>
#include <thread>

namespace {
// Numbers stand in for pointers, as the queue hands them back without following them. Counting
// starts at 1 because item(0) would be null, the same as the answer of an empty queue.
void* item(intptr_t n)
{
    return reinterpret_cast<void*>(n);
}
} // namespace

class TestOsalQueue : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void capacity_data();
    void capacity();
    void fifoAcrossTheRing();
    void nullArguments();
    void enqueueCopiesTheEncodedFrame();
    void fullQueueWaitsWhileRecording();
    void fullQueueGivesUpOnceRecordingEnds();
    void emptyingFreesEverything();

private:
    TestRoot* m_root = nullptr;
};

void TestOsalQueue::initTestCase()
{
    m_root = new TestRoot;
    // Installed before the hub so that its start-up messages are collected too; the takeLog below
    // then discards them.
    installLogCollector();
    initCaptureHub(m_root);
    takeLog();
}

void TestOsalQueue::cleanupTestCase()
{
    delete g_pData;
    g_pData = nullptr;
    delete m_root;
    m_root = nullptr;
}

// From 2 up the queue holds one less than its capacity, while 1 still holds one item and 0 none.
void TestOsalQueue::capacity_data()
{
    QTest::addColumn<int>("capacity");
    QTest::addColumn<int>("fits");
    QTest::newRow("30 holds 29") << 30 << 29;
    QTest::newRow("3 holds 2") << 3 << 2;
    QTest::newRow("2 holds 1 (one node)") << 2 << 1;
    QTest::newRow("1 holds 1") << 1 << 1;
    QTest::newRow("0 holds nothing") << 0 << 0;
}

void TestOsalQueue::capacity()
{
    QFETCH(int, capacity);
    QFETCH(int, fits);
    OSAL_QUEUE q;
    QCOMPARE(OSAL_QueueCreate(&q, capacity), 0);
    for (int i = 0; i < fits; ++i)
        QCOMPARE(OSAL_Queue(&q, item(i + 1)), 0);
    QCOMPARE(OSAL_Queue(&q, item(100)), -1);
    QCOMPARE(OSAL_GetElemNum(&q), fits);
    if (fits > 0) {
        // One taken, one more fits, and the order is kept.
        QCOMPARE(OSAL_Dequeue(&q), item(1));
        QCOMPARE(OSAL_Queue(&q, item(101)), 0);
        QCOMPARE(OSAL_Queue(&q, item(102)), -1);
        for (int i = 2; i <= fits; ++i)
            QCOMPARE(OSAL_Dequeue(&q), item(i));
        QCOMPARE(OSAL_Dequeue(&q), item(101));
    }
    QCOMPARE(OSAL_Dequeue(&q), nullptr);
    QCOMPARE(OSAL_GetElemNum(&q), 0);
    OSAL_QueueTerminate(&q);
}

// Capacity 30 makes a ring of 29 nodes, so 29 puts and 29 takes bring both ends back to the first
// node.
void TestOsalQueue::fifoAcrossTheRing()
{
    OSAL_QUEUE q;
    QCOMPARE(OSAL_QueueCreate(&q, 30), 0);
    OSAL_QNODE* const first = q.pReadNode;
    for (int i = 1; i <= 29; ++i)
        QCOMPARE(OSAL_Queue(&q, item(i)), 0);
    for (int i = 1; i <= 29; ++i)
        QCOMPARE(OSAL_Dequeue(&q), item(i));
    QCOMPARE(q.pReadNode, q.pWriteNode);
    QCOMPARE(q.pReadNode, first);
    // Interleaved use wraps many times round the ring.
    intptr_t next = 1, expect = 1;
    // 200 rounds of 7 move 1400 items, 48 times round the ring and 8 nodes on. As 7 and 29 share
    // no factor, the batches come to start at every node.
    for (int round = 0; round < 200; ++round) {
        for (int k = 0; k < 7; ++k)
            QCOMPARE(OSAL_Queue(&q, item(next++)), 0);
        for (int k = 0; k < 7; ++k)
            QCOMPARE(OSAL_Dequeue(&q), item(expect++));
    }
    QCOMPARE(OSAL_Dequeue(&q), nullptr);
    OSAL_QueueTerminate(&q);
}

void TestOsalQueue::nullArguments()
{
    // The literal is too large for int and so unsigned; the cast gives the negative int of the
    // same bits that the functions return.
    QCOMPARE(OSAL_QueueCreate(nullptr, 30), int(0x80001005));
    QCOMPARE(OSAL_Queue(nullptr, item(1)), -1);
    QCOMPARE(OSAL_Dequeue(nullptr), nullptr);
    QCOMPARE(OSAL_MutexLock(nullptr), int(0x80001005));
    QCOMPARE(OSAL_MutexUnlock(nullptr), int(0x80001005));
    QCOMPARE(OSAL_MutexTerminate(nullptr), int(0x80001005));
}

void TestOsalQueue::enqueueCopiesTheEncodedFrame()
{
    g_pData->H264Emptyqueue();
    std::memcpy(g_pData->m_pH264Buf, "\0\0\0\1\x65key", 8);
    g_pData->m_nH264Size = 8;
    g_pData->m_bKeyFrame = true;
    QCOMPARE(g_pData->H264Enqueue(), 1);
    // Overwrites the buffer while the first record is still queued; a record that merely pointed
    // there would now show 0x41 instead of 0x65.
    std::memcpy(g_pData->m_pH264Buf, "\0\0\0\1\x41", 5);
    g_pData->m_nH264Size = 5;
    g_pData->m_bKeyFrame = false;
    QCOMPARE(g_pData->H264Enqueue(), 1);

    QCOMPARE(g_pData->H264Dequeue(), 1);
    H264Frame* f = g_pData->m_pH264Frame.exchange(nullptr);  // taken over, as the writer does
    QCOMPARE(f->keyFlag, 1);
    QCOMPARE(QByteArray(reinterpret_cast<char*>(f->data), f->size), QByteArray("\0\0\0\1\x65key", 8));
    // The data and the record are separate allocations, so both are freed, the data first while
    // its pointer can still be read.
    std::free(f->data);
    std::free(f);
    QCOMPARE(g_pData->H264Dequeue(), 1);
    f = g_pData->m_pH264Frame.exchange(nullptr);
    QCOMPARE(f->keyFlag, 0);
    QCOMPARE(f->size, 5);
    std::free(f->data);
    std::free(f);
    QCOMPARE(g_pData->H264Dequeue(), 0);
    QCOMPARE(g_pData->m_pH264Frame.load(), nullptr);
}

// Fills the queue to its limit of 29 and needs it empty beforehand. The state is not recording
// while it fills; the callers switch to recording only once the queue is full.
static void fillQueue()
{
    g_pData->m_nH264Size = 16;
    g_pData->m_bKeyFrame = false;
    g_pData->m_nCaptureState = CapturePreview;
    for (int i = 0; i < 29; ++i)
        QCOMPARE(g_pData->H264Enqueue(), 1);
}

// With the queue full, the enqueue can return only after the other thread has taken a record. One
// out and one in leaves 29.
void TestOsalQueue::fullQueueWaitsWhileRecording()
{
    g_pData->H264Emptyqueue();
    fillQueue();
    g_pData->m_nCaptureState = CaptureRecording;
    std::thread writer([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(60));
        g_pData->H264Dequeue();
        H264Frame* f = g_pData->m_pH264Frame.exchange(nullptr);  // taken over, as the writer does
        std::free(f->data);
        std::free(f);
    });
    QElapsedTimer t;
    t.start();
    QCOMPARE(g_pData->H264Enqueue(), 1);
    // Ten milliseconds less than the sleep, because the timer starts after the thread does.
    QVERIFY(t.elapsed() >= 50);
    writer.join();
    QCOMPARE(OSAL_GetElemNum(&g_pData->m_queueH264), 29);
    g_pData->m_nCaptureState = CaptureIdle;
    g_pData->H264Emptyqueue();
}

// No record is taken here: the state change alone must end the wait. The enqueue then returns 0
// and the queue keeps its 29 records.
void TestOsalQueue::fullQueueGivesUpOnceRecordingEnds()
{
    g_pData->H264Emptyqueue();
    fillQueue();
    g_pData->m_nCaptureState = CaptureRecording;
    std::thread video([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(60));
        g_pData->m_nCaptureState = CaptureDone;
    });
    QCOMPARE(g_pData->H264Enqueue(), 0);
    video.join();
    QCOMPARE(OSAL_GetElemNum(&g_pData->m_queueH264), 29);
    g_pData->m_nCaptureState = CaptureIdle;
    g_pData->H264Emptyqueue();
}

// Emptying logs one dequeue line for each queued frame and then its own line, so the log shows how
// many records it went through.
void TestOsalQueue::emptyingFreesEverything()
{
    g_pData->H264Emptyqueue();
    takeLog();
    g_pData->H264Emptyqueue();
    QCOMPARE(takeLog(), QStringList{"H264Emptyqueue ok!"});
    g_pData->m_nH264Size = 3;
    QCOMPARE(g_pData->H264Enqueue(), 1);
    QCOMPARE(g_pData->H264Enqueue(), 1);
    g_pData->H264Emptyqueue();
    QCOMPARE(takeLog(), (QStringList{"H264Dequeue ok!", "H264Dequeue ok!", "H264Emptyqueue ok!"}));
    QCOMPARE(OSAL_GetElemNum(&g_pData->m_queueH264), 0);

    // Records taken but never written: replaced by the next take, freed by
    // the emptying (the leak check of the sanitizer build sees any loss).
    for (int i = 0; i < 3; ++i)
        QCOMPARE(g_pData->H264Enqueue(), 1);
    // Of three records the second take replaces the first, which leaves one in m_pH264Frame and
    // one in the queue; the emptying has to release both.
    QCOMPARE(g_pData->H264Dequeue(), 1);
    QCOMPARE(g_pData->H264Dequeue(), 1);
    QVERIFY(g_pData->m_pH264Frame.load());
    g_pData->H264Emptyqueue();
    QCOMPARE(g_pData->m_pH264Frame.load(), nullptr);
    QCOMPARE(OSAL_GetElemNum(&g_pData->m_queueH264), 0);
}

QTEST_MAIN(TestOsalQueue)
#include "tst_osalqueue.moc"
