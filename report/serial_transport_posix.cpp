/*
 * Drives a serial line to a printer through a non-blocking file descriptor, so that time limits,
 * not the kernel, decide how long an operation may wait. The factory hands out a closed transport;
 * open() sets the line up, after which write() and flush() may be used until close(). These share
 * the descriptor, where -1 means closed, and a flag saying that output got stuck. write() and
 * flush() set that flag when time runs out, and close() reads it to decide whether queued bytes
 * are thrown away.
 */
#include "report/serial_transport_posix.h"

#include "core/fdwrite.h"

#include <QElapsedTimer>
#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

std::unique_ptr<IPrinterTransport> makeSerialPrinterTransport(const QString& path, int baud, int stallMs)
{
    return std::make_unique<PosixSerialTransport>(path, baud, stallMs);
}

PosixSerialTransport::PosixSerialTransport(const QString& path, int baud, int stallMs)
    : m_path(path)
    , m_baud(baud)
    , m_stallMs(stallMs)
{
}

PosixSerialTransport::~PosixSerialTransport()
{
    close();
}

unsigned int PosixSerialTransport::speedFor(int baud)
{
    switch (baud) {
    case 19200: return B19200;
    case 38400: return B38400;
    case 57600: return B57600;
    case 115200: return B115200;
    case 230400: return B230400;
    default: return B9600;
    }
}

// Goes through speedFor so that the time budget in write() matches the rate the line really runs
// at: a requested 250000 is not listed, so both give 9600.
int PosixSerialTransport::rateFor(int baud)
{
    switch (speedFor(baud)) {
    case B19200: return 19200;
    case B38400: return 38400;
    case B57600: return 57600;
    case B115200: return 115200;
    case B230400: return 230400;
    default: return 9600;
    }
}

bool PosixSerialTransport::open()
{
    // Opening twice keeps the current descriptor; a second ::open would leak the first.
    if (isOpen())
        return true;
    const QByteArray name = QFile::encodeName(m_path);
    // The open itself may wait while the link to the printer comes up.
    m_fd = ::open(name.constData(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (m_fd < 0)
        return false;
    // Writes must not block: a printer that stops reading cannot hold one.
    const int flags = fcntl(m_fd, F_GETFL);
    // A half-configured port is closed again, so after a failure isOpen() is false and open() can
    // be retried.
    if (flags < 0 || fcntl(m_fd, F_SETFL, flags | O_NONBLOCK) != 0 || !configure()) {
        close();
        return false;
    }
    tcflush(m_fd, TCIOFLUSH);
    usleep(100 * 1000);
    return true;
}

bool PosixSerialTransport::configure()
{
    termios tio{};
    if (tcgetattr(m_fd, &tio) != 0)
        return false;
    cfmakeraw(&tio);
    tio.c_iflag = 0;
    tio.c_oflag = 0;
    tio.c_lflag = 0;
    tio.c_cflag &= ~(CSIZE | CSTOPB | PARENB | PARODD);
    // CLOCAL makes the driver ignore the modem status lines, so a missing carrier does not hang up
    // the port.
    tio.c_cflag |= CS8 | CREAD | CLOCAL;
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 5;
    const speed_t speed = speedFor(m_baud);
    cfsetispeed(&tio, speed);
    cfsetospeed(&tio, speed);
    if (tcsetattr(m_fd, TCSANOW, &tio) != 0)
        return false;
    int lines = 0;
    // Failure here is tolerated, since a device without modem control lines can still carry data.
    if (ioctl(m_fd, TIOCMGET, &lines) == 0) {
        lines |= TIOCM_DTR | TIOCM_RTS;
        ioctl(m_fd, TIOCMSET, &lines);
    }
    return true;
}

bool PosixSerialTransport::write(const char* data, int length)
{
    if (!isOpen())
        return false;
    // 10 bits a byte at the line's rate, twice over, plus one stall.
    const qint64 budgetMs = m_stallMs + qint64(length) * 10 * 1000 * 2 / rateFor(m_baud);
    QElapsedTimer total;
    total.start();
    QElapsedTimer sinceProgress;
    sinceProgress.start();
    int done = 0;
    // With 960 bytes at 9600 baud and a stall limit of 2000 ms, the budget is 2000 + 960 * 20000 /
    // 9600 = 4000 ms. A zero length succeeds at once.
    while (done < length) {
        size_t written = 0;
        const FdWrite::Result res = FdWrite::writeSome(m_fd, data + done, size_t(length - done), &written);
        if (written > 0) {
            done += int(written);
            sinceProgress.restart();
        }
        if (res == FdWrite::Result::Done)
            break;
        if (res == FdWrite::Result::Failed)
            return false;
        // Whichever limit runs out first ends the write: the silence since the last accepted byte,
        // or the budget for the whole call.
        const qint64 waitMs = qMin(m_stallMs - sinceProgress.elapsed(), budgetMs - total.elapsed());
        if (waitMs <= 0) {
            m_stuck = true;
            return false;
        }
        pollfd p{m_fd, POLLOUT, 0};
        const int r = ::poll(&p, 1, int(waitMs));
        // An interrupted or timed-out poll is no failure yet; the loop tries to write once more
        // and then checks the limits again.
        if (r < 0 && errno != EINTR)
            return false;
        if (r > 0 && (p.revents & (POLLERR | POLLHUP | POLLNVAL)))
            return false;
    }
    return true;
}

bool PosixSerialTransport::flush(int timeoutMs)
{
    if (!isOpen())
        return false;
    // Poll the output queue so a stalled link cannot block for ever.
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        int pending = 0;
        if (ioctl(m_fd, TIOCOUTQ, &pending) != 0)
            return false;
        if (pending <= 0)
            return true;
        // Checked after the queue, so a timeout of 0 still succeeds when nothing is pending.
        if (clock.elapsed() >= timeoutMs) {
            m_stuck = true;
            return false;
        }
        usleep(5 * 1000);
    }
}

void PosixSerialTransport::close()
{
    if (m_fd >= 0) {
        // Bytes the printer never took would keep close() waiting for them.
        if (m_stuck)
            tcflush(m_fd, TCOFLUSH);
        ::close(m_fd);
        // Makes a second close(), such as the destructor's, do nothing, and lets the object be
        // opened again.
        m_fd = -1;
        m_stuck = false;
    }
}
