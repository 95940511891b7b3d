#pragma once

#include <atomic>

// Waits, time-outs and poll intervals of the device's operations, in one
// place. The values are the device's own; tests shorten them so that no test
// waits out a real limit. Each is read when the wait begins.
namespace Timing {

extern std::atomic<int> uploadSeconds;       // analysis upload: 92 s
extern std::atomic<int> commandMs;           // wpa_cli and the other programs: 10 s
extern std::atomic<int> dhcpMs;              // udhcpc: 30 s
extern std::atomic<int> joinPollMs;          // between the join's status polls: 1 s
extern std::atomic<int> serviceTurnMs;       // Wi-Fi service, after its scan: 10 s
extern std::atomic<int> serviceDhcpPauseMs;  // Wi-Fi service, after a DHCP run: 3 s
extern std::atomic<int> timeServerMs;        // network time, connection and reply: 3 s

} // namespace Timing
