#include "report/serial_transport_posix.h"

#include <QElapsedTimer>
#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

std::unique_ptr<IPrinterTransport> makeSerialPrinterTransport(const QString& path, int baud)
{
    return std::make_unique<PosixSerialTransport>(path, baud);
}

PosixSerialTransport::PosixSerialTransport(const QString& path, int baud)
    : m_path(path)
    , m_baud(baud)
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

bool PosixSerialTransport::open()
{
    if (isOpen())
        return true;
    const QByteArray name = QFile::encodeName(m_path);
    m_fd = ::open(name.constData(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (m_fd < 0)
        return false;
    if (!configure()) {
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
    tio.c_cflag |= CS8 | CREAD | CLOCAL;
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 5;
    const speed_t speed = speedFor(m_baud);
    cfsetispeed(&tio, speed);
    cfsetospeed(&tio, speed);
    if (tcsetattr(m_fd, TCSANOW, &tio) != 0)
        return false;
    int lines = 0;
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
    int done = 0;
    while (done < length) {
        const ssize_t n = ::write(m_fd, data + done, size_t(length - done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        done += int(n);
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
        if (clock.elapsed() >= timeoutMs)
            return false;
        usleep(5 * 1000);
    }
}

void PosixSerialTransport::close()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
}
