#include "core/gdata.h"

#include "update/versionfiles.h"

namespace {

VersionFiles::DescriptorStore descriptorStore(GData& d)
{
    return VersionFiles::DescriptorStore(d.m_nRegion, d.m_versionMutex, d.m_strNewVerFile, d.m_nNewVerSize,
                                         d.m_strNewVerMD5, d.m_bVersionPinned);
}

} // namespace

QString GData::getRegionString(int code)
{
    return VersionFiles::regionSegment(code);
}

bool GData::httpGetRequest(QString url, int seconds, QByteArray& body, qint64 maxBytes)
{
    return VersionFiles::httpGet(url, seconds, body, maxBytes);
}

int GData::versionListGet()
{
    return VersionFiles::fetchList(m_nRegion, &m_strVersionList) ? 1 : -1;
}

int GData::versionCheck(QString file)
{
    return descriptorStore(*this).checkChosen(file);
}

int GData::versionCheck()
{
    return descriptorStore(*this).checkRunning(m_strVersion);
}

void GData::timerVersionCheck()
{
    if (m_bVersionChecked || !m_bTimeSynced || !VersionFiles::takeTurn())
        return;
    const int r = versionCheck();
    if (r == 0 || r == 1)
        m_bVersionChecked = true;
}

int GData::versionDownlod()
{
    return descriptorStore(*this).download();
}

bool GData::versionSave(QByteArray& data)
{
    return VersionFiles::saveProgram(data);
}

bool GData::versionMD5Check()
{
    return descriptorStore(*this).programMatchesStored();
}

int GData::versionCopy()
{
    return VersionFiles::promoteProgram() ? 1 : 0;
}

void GData::versionDelete()
{
    VersionFiles::removeNewProgram();
}

void GData::cfgFileDelete()
{
    VersionFiles::removeConfig();
}
