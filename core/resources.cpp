#include "core/resources.h"

#include <QtCore/qglobal.h>

void pelorinInitResources()
{
    // Bundles of this library register themselves (it is linked whole); the
    // call keeps them registered in case a bundle was unloaded by a test.
    Q_INIT_RESOURCE(files);
    Q_INIT_RESOURCE(i18n);
}
