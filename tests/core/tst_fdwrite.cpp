/*
 * Puts a fresh non-blocking pipe into the state its row names (empty, full, or write end closed)
 * and checks what FdWrite reports for it. writeSome() runs first and writeAll() second on the same
 * descriptor, so the second call meets whatever the first one left in the pipe.
 */
#include "core/fdwrite.h"

#include <QtTest>

#include <fcntl.h>
#include <unistd.h>

class TestFdWrite : public QObject
{
    Q_OBJECT
private slots:
    void result_data();
    void result();
};

void TestFdWrite::result_data()
{
    QTest::addColumn<QString>("peer");
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("expected");
    QTest::addColumn<bool>("all");
    QTest::newRow("pipe-takes-all") << "pipe" << 1000 << int(FdWrite::Result::Done) << true;
    QTest::newRow("nothing-to-write") << "pipe" << 0 << int(FdWrite::Result::Done) << true;
    QTest::newRow("full-non-blocking-pipe-stalls") << "full" << 1000 << int(FdWrite::Result::Stalled) << false;
    QTest::newRow("closed-descriptor-fails") << "closed" << 1000 << int(FdWrite::Result::Failed) << false;
}

void TestFdWrite::result()
{
    QFETCH(QString, peer);
    QFETCH(int, length);
    QFETCH(int, expected);
    QFETCH(bool, all);
    int fds[2];
    QCOMPARE(::pipe2(fds, O_CLOEXEC | O_NONBLOCK), 0);
    const QByteArray data(length, 'w');
    if (peer == QLatin1String("full")) {
        const QByteArray block(4096, 'f');
        // O_NONBLOCK makes write() fail once the pipe is full, which ends the loop; a blocking
        // pipe would hang here.
        while (::write(fds[1], block.constData(), size_t(block.size())) > 0) {
        }
    }
    int fd = fds[1];
    if (peer == QLatin1String("closed")) {
        ::close(fds[1]);
        // -1 cannot name a descriptor opened later, and it keeps the close() at the end from
        // closing twice.
        fd = -1;
    }
    // No row expects 99, so a count left unset shows up even for length 0.
    std::size_t written = 99;
    QCOMPARE(int(FdWrite::writeSome(fd, data.constData(), size_t(length), &written)), expected);
    QCOMPARE(written, all ? std::size_t(length) : std::size_t(0));
    QCOMPARE(FdWrite::writeAll(fd, data.constData(), size_t(length)), all);
    if (peer == QLatin1String("pipe") && length > 0) {
        // Both calls wrote the data, so 1000 leaves 2000 bytes to read; the spare byte of room
        // exposes a surplus.
        QByteArray back(2 * length + 1, '\0');
        QCOMPARE(::read(fds[0], back.data(), size_t(back.size())), ssize_t(2 * length));
    }
    ::close(fds[0]);
    if (fd >= 0)
        ::close(fd);
}

QTEST_GUILESS_MAIN(TestFdWrite)
#include "tst_fdwrite.moc"
