// Upload of the pupil video to the region's analysis service and the result
// values taken from its reply.
#include "core/gdata.h"

#include "core/common.h"
#include "core/devicepath.h"
#include "core/devicesettings.h"
#include "core/timing.h"
#include "screening/analysisupload.h"
#include "screening/gdata_upload.h"

ResultValues resultValuesOf(const GData& d)
{
    // The braces fill ResultValues by position, os before od in each pair; a changed order here
    // would exchange the values of the two eyes.
    return {d.m_strOsSph, d.m_strOdSph, d.m_strOsCyl, d.m_strOdCyl, d.m_strPd, d.m_strOsAxis, d.m_strOdAxis};
}

void storeResultValues(GData& d, const ResultValues& v)
{
    d.m_strOsSph = v.osSph;
    d.m_strOdSph = v.odSph;
    d.m_strOsCyl = v.osCyl;
    d.m_strOdCyl = v.odCyl;
    d.m_strPd = v.pd;
    d.m_strOsAxis = v.osAxis;
    d.m_strOdAxis = v.odAxis;
}

int GData::uploadAVIFile()
{
    // Without m_pCommon the address stays empty, and post() then sends nothing and returns an
    // empty reply.
    const QString mac = m_pCommon ? m_pCommon->GetETNetMACAddress() : QString();
    const QString url =
        DeviceSettings::analysisBase(m_nRegion) + AnalysisUpload::folder(m_nRegion == RegionChina) + mac;
    const QString video = DevicePath::path(QStringLiteral("/tmp/pupil_video.avi"));
    return readAnalysisReply(AnalysisUpload::post(m_pCommon, url, video, Timing::uploadSeconds));
}

int GData::readAnalysisReply(const QString& reply)
{
    const AnalysisReply read(reply);
    // The text is replaced by an unsuccessful reply too, whereas the earlier result values stay
    // until a reply with a result arrives.
    m_strPhotoResult = read.text();
    if (!read.answered())
        m_bWifiRefresh = true;
    if (!read.hasResult())
        return 0;
    // This must come before betterData(), which reads the members back, passes them through
    // AnalysisReply::shown() and stores them again.
    storeResultValues(*this, read.values());
    betterData();
    return 1;
}

QString GData::toOpticFloat(QString text)
{
    return AnalysisReply::opticFloat(text);
}

void GData::betterData()
{
    storeResultValues(*this, AnalysisReply::shown(resultValuesOf(*this)));
}
