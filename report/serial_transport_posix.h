#pragma once

#include "report/iprintertransport.h"

#include <QString>

// IPrinterTransport over a serial device file: raw 8N1, no flow control.
// Writes never block: a write fails once the printer has taken no byte for
// stallMs, or when it takes longer than twice the line's own time plus that.
class PosixSerialTransport : public IPrinterTransport
{
public:
    PosixSerialTransport(const QString& path, int baud, int stallMs = 2000);
    ~PosixSerialTransport() override;

    bool open() override;
    void close() override;
    bool isOpen() const override { return m_fd >= 0; }
    bool write(const char* data, int length) override;
    bool flush(int timeoutMs) override;

    // Line speed constant used for a requested baud rate (9600 unless listed).
    static unsigned int speedFor(int baud);
    // The rate in bits per second that speedFor gives.
    static int rateFor(int baud);

private:
    bool configure();

    QString m_path;
    int m_baud;
    int m_stallMs;
    int m_fd = -1;
    // Output may be stuck in the line: close() discards it.
    bool m_stuck = false;
};
