#pragma once

#include "report/printticket.h"

class GData;

// The tickets of the result the hub holds.
namespace PrintTicket {

Result resultOf(const GData& data);
QString bluetoothResult(const GData& data, const QDateTime& printTime);
QString cloudResult(const GData& data, const QDateTime& printTime);

} // namespace PrintTicket
