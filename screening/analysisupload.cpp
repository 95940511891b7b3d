#include "screening/analysisupload.h"

#include "core/common.h"

#include <QMap>

namespace AnalysisUpload {

QString folder(bool chinaService)
{
    return chinaService ? QStringLiteral("/upload_pupil_images/") : QStringLiteral("/production/");
}

QString post(common* http, const QString& url, const QString& videoPath, int seconds)
{
    if (!http)
        return QString();
    QMap<QString, QString> fields;
    fields.insert(QStringLiteral("student_info"), QStringLiteral("0__0__0__0"));
    int status = 0;
    const QString reply =
        http->httpPostRequestWithFile(url, seconds, fields, QStringLiteral("pupil_video"), videoPath, &status);
    // Only the service's own answer (status 200) is a result: a redirection
    // (a captive portal's login page) or any other status is no reply.
    return status == 200 ? reply : QString();
}

} // namespace AnalysisUpload
