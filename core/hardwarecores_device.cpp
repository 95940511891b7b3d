#include "core/hardwarecores.h"

namespace HardwareCores {

// The sensor and the video engine are hardware: no thread to place.
bool keepProgramOff()
{
    return false;
}

} // namespace HardwareCores
