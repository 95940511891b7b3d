#include "capture/camerasession.h"

#include "capture/cedarxutil.h"
#include "capture/v4l2device.h"
#include "core/durablefile.h"

#include <QDebug>
#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

CameraSession::CameraSession(Places places)
    : m_places(places)
{
}

int CameraSession::open(const CameraSettings& settings)
{
    std::lock_guard<std::mutex> lock(m_places.lock);
    if (m_places.opened)
        return 1;
    V4l2Device*& device = m_places.device;
    if (device)
        closeLocked();
    device = new V4l2Device(settings.width, settings.height);
    if (device->open_device() == -1) {
        qDebug("m_pV4l2Device open_device Error!");
        return 0;
    }
    device->set_exposure(settings.exposure);
    device->set_gain(settings.gain);
    if (device->start_capture() == -1) {
        qDebug("m_pV4l2Device open_device Error!");
        return 0;
    }
    if (!m_places.encoder)
        m_places.encoder = new cedarxutil(settings.encodeWidth, settings.encodeHeight, settings.encodeWidth,
                                         settings.encodeHeight);
    m_places.active = m_places.encoder;
    m_places.opened = true;
    return 1;
}

void CameraSession::close()
{
    std::lock_guard<std::mutex> lock(m_places.lock);
    closeLocked();
}

void CameraSession::release()
{
    close();
    delete m_places.encoder;
    m_places.encoder = nullptr;
}

void CameraSession::closeLocked()
{
    // The encoder object itself stays for the next open: a capture thread
    // may still hold it, and finds its encoder closed.
    // Taken away before it closes: a capture thread that loads it later
    // finds no encoder rather than a closing one.
    if (cedarxutil* encoder = m_places.active.exchange(nullptr))
        encoder->CloseCedarX();
    if (V4l2Device*& device = m_places.device) {
        device->stop_capture();
        device->close_device();
        delete device;
        device = nullptr;
    }
}

bool CameraSession::pull(V4l2Device* device, CameraFrame* frame)
{
    if (!device)
        return false;
    return device->pull_frame(&frame->vir, &frame->phys, &frame->marker, &frame->length, true) == 0;
}

int CameraSession::push(V4l2Device* device)
{
    if (!device)
        return -1;
    return device->push_frame();
}

int CameraRetryFile::read(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return 2;
    QByteArray text;
    char chunk[256];
    for (;;) {
        const ssize_t n = ::read(fd, chunk, sizeof(chunk));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0 || text.size() > 4096)
            break;
        text.append(chunk, int(n));
    }
    ::close(fd);
    bool ok = false;
    const int count = text.trimmed().toInt(&ok, 10);
    return ok ? count : 2;
}

bool CameraRetryFile::write(const QString& path, int count)
{
    // Renamed over the old file: a link there is replaced, not followed.
    if (!DurableFile::write(path, QByteArray::number(count))) {
        qWarning() << "can not open file for write" << path;
        return false;
    }
    return true;
}
