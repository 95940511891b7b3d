#pragma once

#include "report/iprintertransport.h"

#include <QString>

// IPrinterTransport over a serial device file: raw 8N1, no flow control.
class PosixSerialTransport : public IPrinterTransport
{
public:
    PosixSerialTransport(const QString& path, int baud);
    ~PosixSerialTransport() override;

    bool open() override;
    void close() override;
    bool isOpen() const override { return m_fd >= 0; }
    bool write(const char* data, int length) override;
    bool flush(int timeoutMs) override;

    // Line speed constant used for a requested baud rate (9600 unless listed).
    static unsigned int speedFor(int baud);

private:
    bool configure();

    QString m_path;
    int m_baud;
    int m_fd = -1;
};
