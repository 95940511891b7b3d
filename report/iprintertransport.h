#pragma once

#include <QString>

#include <memory>

// A byte transport to a ticket printer.
class IPrinterTransport
{
public:
    virtual ~IPrinterTransport() = default;
    virtual bool open() = 0;
    virtual void close() = 0;
    virtual bool isOpen() const = 0;
    virtual bool write(const char* data, int length) = 0;
    // Waits until everything written has left, at most timeoutMs.
    virtual bool flush(int timeoutMs) = 0;
};

// The serial transport on a device file (e.g. the rfcomm node); a write
// fails when the printer takes no byte for stallMs.
std::unique_ptr<IPrinterTransport> makeSerialPrinterTransport(const QString& path, int baud, int stallMs);
