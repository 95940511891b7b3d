/*
 * Runs the queue with a producer that comes never, beforehand or from a second thread, and the
 * preview along its one-step and two-step paths. Both objects work on atomics that belong to the
 * test function, so these are declared first and outlive them. The preview's result is compared
 * with what DisplayPreview::scale() makes of the same frame.
 */
#include "capture/OSAL_Queue.h"
#include "capture/displaypreview.h"
#include "capture/encodedframequeue.h"
#include "capture/h264frame.h"

#include <QtTest>

#include <thread>
#include <vector>

// The capture parts on their own, without the hub: the encoded-frame queue
// and the display preview over state the test keeps.
class TestCaptureParts : public QObject
{
    Q_OBJECT
private slots:
    void frameQueueWait_data();
    void frameQueueWait();
    void preview_data();
    void preview();
};

void TestCaptureParts::frameQueueWait_data()
{
    QTest::addColumn<QString>("producer");  // "none", "before", "while waiting"
    QTest::addColumn<int>("waitMs");
    QTest::addColumn<bool>("found");
    QTest::newRow("empty: the wait runs out") << "none" << 30 << false;
    // The 60000 ms are only an upper bound, as the wait ends once a frame is there; the empty row
    // has to run through its 30 ms.
    QTest::newRow("a frame queued already") << "before" << 60000 << true;
    QTest::newRow("a frame queued by another thread meanwhile") << "while waiting" << 60000 << true;
}

void TestCaptureParts::frameQueueWait()
{
    QFETCH(QString, producer);
    QFETCH(int, waitMs);
    QFETCH(bool, found);
    std::atomic<H264Frame*> taken{nullptr};
    std::mutex waitMutex;
    std::condition_variable filled;
    EncodedFrameQueue queue(EncodedFrameQueue::newRecord(30), taken, waitMutex, filled);
    const unsigned char bytes[] = {0, 0, 0, 1, 0x65};
    const auto never = [] { return false; };
    if (producer == "before")
        QCOMPARE(queue.enqueue(bytes, 5, true, never), 1);
    std::thread other;
    if (producer == "while waiting")
        other = std::thread([&] { queue.enqueue(bytes, 5, true, never); });
    // The second thread may enqueue before this wait begins or during it, and both orders have to
    // give true. A wait for the notification alone would miss the first.
    QCOMPARE(queue.waitForFrame(std::chrono::milliseconds(waitMs)), found);
    // Joined here so that the producer is done with the queue before frames are taken from it.
    if (other.joinable())
        other.join();
    QCOMPARE(queue.take(), found ? 1 : 0);
    if (found) {
        // takeOver() hands the frame to the test, which then has to free it; taken must read null
        // at the end with or without a frame.
        H264Frame* frame = queue.takeOver();
        QCOMPARE(QByteArray(reinterpret_cast<const char*>(frame->data), frame->size),
                 QByteArray(reinterpret_cast<const char*>(bytes), 5));
        QCOMPARE(frame->keyFlag, 1);
        EncodedFrameQueue::freeFrame(frame);
    }
    QCOMPARE(taken.load(), nullptr);
    queue.release();
}

void TestCaptureParts::preview_data()
{
    QTest::addColumn<QString>("steps");  // "one sweep", "two steps", "no display", "no frame"
    QTest::addColumn<bool>("built");
    QTest::newRow("copied and sampled in one sweep") << "one sweep" << true;
    QTest::newRow("copied, then sampled from the copy") << "two steps" << true;
    QTest::newRow("no display buffer: nothing published") << "no display" << false;
    QTest::newRow("no frame: nothing published") << "no frame" << false;
}

void TestCaptureParts::preview()
{
    QFETCH(QString, steps);
    QFETCH(bool, built);
    const PreviewSize size{64, 48, 16, 12};
    const size_t n = 64 * 48;
    std::vector<unsigned char> frame(n * 3 / 2, 9);
    // A slope of 3 per column and 5 per row, wrapping at 256, so a sample taken one pixel off has
    // a different value.
    for (size_t y = 0; y < 48; ++y)
        for (size_t x = 0; x < 64; ++x)
            frame[y * 64 + x] = static_cast<unsigned char>(3 * x + 5 * y);
    std::vector<unsigned char> expected(2 * n, 0);
    // Row 2, column 3 of the small picture comes from row 8, column 12 of the frame: 3 * 12 + 5 *
    // 8 = 76.
    const PreviewMeasures measures = DisplayPreview::scale(frame.data(), expected.data(), size);
    // Every fourth pixel of every fourth row.
    QCOMPARE(int(expected[2 * 16 + 3]), int(frame[8 * 64 + 12]));

    std::vector<unsigned char> display(2 * n, 0xEE);
    std::atomic<unsigned char*> image{nullptr};
    std::atomic<int> brightness{-1};
    std::atomic<int> sharpness{-1};
    const DisplayPreview preview(steps == "no display" ? nullptr : display.data(), size,
                                 {image, brightness, sharpness});
    bool ok = false;
    if (steps == "two steps") {
        QVERIFY(preview.copyFrame(frame.data()));
        // The frame is back with the camera: its next picture must not show.
        std::fill(frame.begin(), frame.end(), 0x55);
        ok = preview.buildFromCopy();
    } else {
        ok = preview.build(steps == "no frame" ? nullptr : frame.data());
    }
    QCOMPARE(ok, built);
    if (built) {
        QCOMPARE(image.load(), display.data());
        QCOMPARE(brightness.load(), measures.brightness);
        QCOMPARE(sharpness.load(), measures.sharpness);
        // The small picture fills the first 192 bytes and the full-size part starts at n = 3072.
        // The bytes between are not compared: they began as 0 in one buffer and 0xEE in the other.
        QVERIFY(std::equal(expected.begin(), expected.begin() + 16 * 12, display.begin()));
        QVERIFY(std::equal(expected.begin() + n, expected.end(), display.begin() + n));
    } else {
        // A failed build leaves the atomics at their starting values and the buffer at its 0xEE
        // filling.
        QCOMPARE(image.load(), nullptr);
        QCOMPARE(brightness.load(), -1);
        QVERIFY(std::all_of(display.begin(), display.end(), [](unsigned char b) { return b == 0xEE; }));
    }
}

QTEST_GUILESS_MAIN(TestCaptureParts)
#include "tst_captureparts.moc"
