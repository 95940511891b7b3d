#pragma once

#include "core/wifilists.h"
#include "network/wifitext.h"

// wpa_cli's outputs read into the Wi-Fi lists. Each replaces only its own
// part of the lists. Pure: no process is started here.
namespace WpaOutput {

// Scan results: the names in range with their levels and flags.
void readScanResults(const QString& text, WifiLists& lists);
// Network list: the configured names.
void readNetworkList(const QString& text, WifiLists& lists);
// Status: the connected name, set only while associated ("COMPLETED").
// Returns the status read.
WifiText::Status readStatus(const QString& text, WifiLists& lists);

// An association that has no address yet: associated, and to another access
// point or name than the last one that got a lease.
bool needsLease(const WifiText::Status& status, const QString& lastBssid, const QString& lastSsid);

} // namespace WpaOutput
