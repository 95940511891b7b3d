#include "core/deviceroot.h"

namespace DeviceRoot {
void prepare() {}
}
