/*
 * Defines the shared wait values with their defaults; being atomic, they can be changed while
 * other threads read them.
 */
#include "core/timing.h"

namespace Timing {

std::atomic<int> uploadSeconds{92};
std::atomic<int> commandMs{10000};
std::atomic<int> dhcpMs{30000};
std::atomic<int> joinPollMs{1000};
std::atomic<int> serviceTurnMs{10000};
std::atomic<int> serviceDhcpPauseMs{3000};
std::atomic<int> timeServerMs{3000};

} // namespace Timing
