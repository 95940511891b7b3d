#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QString>

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

// A pseudo-terminal owned by the test: the code under test opens the slave
// side by name; the test reads what arrives on the master side.
struct Pty
{
    int master = -1;
    int slave = -1;
    QString slaveName;

    Pty()
    {
        master = posix_openpt(O_RDWR | O_NOCTTY);
        if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0)
            return;
        slaveName = QString::fromLocal8Bit(ptsname(master));
        // Kept open so the master never sees a hang-up between prints.
        slave = ::open(ptsname(master), O_RDWR | O_NOCTTY);
    }
    ~Pty()
    {
        if (slave >= 0)
            ::close(slave);
        if (master >= 0)
            ::close(master);
    }
    bool ok() const { return master >= 0 && slave >= 0; }

    // Everything that arrives until nothing more comes for quietMs.
    QByteArray readAvailable(int quietMs = 300, int limitMs = 5000)
    {
        QByteArray out;
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < limitMs) {
            pollfd p{master, POLLIN, 0};
            if (poll(&p, 1, quietMs) <= 0)
                break;
            char buf[4096];
            const ssize_t n = ::read(master, buf, sizeof buf);
            if (n <= 0)
                break;
            out.append(buf, int(n));
        }
        return out;
    }
};
