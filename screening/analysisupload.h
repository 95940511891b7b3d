#pragma once

#include <QString>

class common;

// The upload of the pupil video to an analysis service.
namespace AnalysisUpload {

// The service's folder for uploads: China's service has its own.
QString folder(bool chinaService);

// Posts the video to url within `seconds`. The body of a status-200 reply;
// "" for no reply (none sent without `http`, any other status).
QString post(common* http, const QString& url, const QString& videoPath, int seconds);

} // namespace AnalysisUpload
