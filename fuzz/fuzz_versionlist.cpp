// Version lists of the update server: "versionMulti.txt" of the upgrader,
// "versionList.txt" and the descriptors of the older path.
#include "update/firmwareupgrader.h"
#include "update/versionfiles.h"
#include "fuzz/fuzzsupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Fuzz::setUp(true);
    // Built after setUp has made the QCoreApplication, and kept for all inputs of the process.
    static FirmwareUpgrader* const upgrader = new FirmwareUpgrader;
    const QString text = QString::fromUtf8(Fuzz::bytes(data, size));

    upgrader->parseVersionFile(text);
    const QMap<QString, FirmwareVersion> versions = upgrader->getVersions();
    for (auto it = versions.cbegin(); it != versions.cend(); ++it) {
        if (it.key() != it.value().version || it.value().fileName.isEmpty() || it.value().md5.isEmpty())
            Fuzz::fail("incomplete package record kept");
    }
    const QStringList path = upgrader->getUpgradePathList();
    // An empty path list makes both value calls give an empty string, so an empty current version
    // is tried too.
    for (const QString& current : {QStringLiteral("v2.7.5"), path.value(0), path.value(path.size() - 1)}) {
        const QString target = upgrader->selectTargetVersion(current);
        // An empty target means no upgrade is offered and passes.
        if (!target.isEmpty()
            && (!versions.contains(target) || !FirmwareUpgrader::isVersionNewer(target, current)))
            Fuzz::fail("target is no listed newer version");
    }
    // Neighbours only, at most 16 pairs; two equal versions pass, as neither need be newer.
    for (int i = 0; i + 1 < path.size() && i < 16; ++i) {
        const QString& a = path.at(i);
        const QString& b = path.at(i + 1);
        if (FirmwareUpgrader::isVersionNewer(a, b) && FirmwareUpgrader::isVersionNewer(b, a))
            Fuzz::fail("two versions each newer than the other");
        // The result is dropped: the call only has to survive the text.
        FirmwareUpgrader::parseVersionNumber(a);
    }

    VersionFiles::Descriptor d;
    // d is looked at only after a successful parse; an empty result of safePackageName counts as a
    // refused name.
    if (VersionFiles::parseDescriptor(text, &d) && FirmwareUpgrader::safePackageName(d.fileName).isEmpty())
        Fuzz::fail("descriptor names an unsafe package");
    for (const auto& offer : VersionFiles::offeredVersions(text)) {
        if (offer.first.contains(QLatin1Char('\n')) || offer.second.contains(QLatin1Char('\t')))
            Fuzz::fail("offered version holds a separator");
    }
    return 0;
}
