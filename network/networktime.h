#pragma once

#include <QString>

// Network time: one SNTP exchange per attempt over UDP.
namespace NetworkTime {

// Asks host:port once, waiting at most waitMs for the connection and for an
// acceptable reply (other datagrams do not end the wait). True with the
// server's time in Unix seconds.
bool query(const QString& host, int port, int waitMs, qint64* unixTime);

// query, then the clock set to the time; false without a usable server
// (an empty host, a port outside 1..65535) or an answer.
bool update(const QString& host, int port, int waitMs);

} // namespace NetworkTime
