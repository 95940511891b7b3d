// Part of the ThreadSanitizer build's stand-ins (see tsan_qtsync.cpp): Qt
// keeps each settings file it has open in one cache, which every QSettings
// object reads and changes, as it is made, read, written and destroyed, under
// a lock of Qt's own. These stand in front of the calls our code makes (by
// their symbols, which a file that sees the class could not define) and take
// one lock of ours around each, so the sanitizer sees the calls ordered as
// Qt orders them.
#include "tsan_qtown.h"

#include <QString>
#include <QVariant>

#include <mutex>

class QObject;

namespace {

std::recursive_mutex& cacheLock()
{
    static std::recursive_mutex lock;
    return lock;
}

} // namespace

extern "C" void _ZN9QSettingsC1ERK7QStringNS_6FormatEP7QObject(void* settings, const QString& file, int format,
                                                                QObject* parent)
{
    static const auto own
        = qtOwn<void (*)(void*, const QString&, int, QObject*)>("_ZN9QSettingsC1ERK7QStringNS_6FormatEP7QObject");
    std::lock_guard<std::recursive_mutex> lock(cacheLock());
    own(settings, file, format, parent);
}

extern "C" void _ZN9QSettingsD1Ev(void* settings)
{
    static const auto own = qtOwn<void (*)(void*)>("_ZN9QSettingsD1Ev");
    std::lock_guard<std::recursive_mutex> lock(cacheLock());
    own(settings);
}

extern "C" QVariant _ZNK9QSettings5valueERK7QStringRK8QVariant(const void* settings, const QString& key,
                                                              const QVariant& def)
{
    static const auto own = qtOwn<QVariant (*)(const void*, const QString&, const QVariant&)>(
        "_ZNK9QSettings5valueERK7QStringRK8QVariant");
    std::lock_guard<std::recursive_mutex> lock(cacheLock());
    return own(settings, key, def);
}

extern "C" void _ZN9QSettings8setValueERK7QStringRK8QVariant(void* settings, const QString& key,
                                                            const QVariant& value)
{
    static const auto own = qtOwn<void (*)(void*, const QString&, const QVariant&)>(
        "_ZN9QSettings8setValueERK7QStringRK8QVariant");
    std::lock_guard<std::recursive_mutex> lock(cacheLock());
    own(settings, key, value);
}

extern "C" void _ZN9QSettings4syncEv(void* settings)
{
    static const auto own = qtOwn<void (*)(void*)>("_ZN9QSettings4syncEv");
    std::lock_guard<std::recursive_mutex> lock(cacheLock());
    own(settings);
}
