#include "core/hardwarecores.h"

namespace HardwareCores {

const char* const kSwitch = "PELORIN_PLACE_HARDWARE";

// The sensor and the video engine are hardware: no thread to place.
bool keepProgramOff()
{
    return false;
}

} // namespace HardwareCores
