/*
 * Device variant: nothing to prepare, and program names are returned unchanged.
 */
#include "core/deviceroot.h"

namespace DeviceRoot {

void prepare() {}

QString programPath(const QString& name)
{
    return name;
}

} // namespace DeviceRoot
