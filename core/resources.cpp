#include "core/resources.h"

#include <QtCore/qglobal.h>
#include <QDir>

static void initAll()
{
    Q_INIT_RESOURCE(files);
    Q_INIT_RESOURCE(i18n);
}

void pelorinInitResources()
{
    static bool done = false;
    if (!done) {
        initAll();
        done = true;
    }
}
