/*
 * Passes GData's mail calls on to ReportMail, adding stored values where a call leaves them out.
 */
#include "core/gdata.h"

#include "core/camcfg.h"
#include "report/reportmail.h"

QString GData::smtpSendAttach(QString to, QString subject, QString html, QString attachmentPath, bool ssl)
{
    return ReportMail::sendAttach(to, subject, html, attachmentPath, ssl);
}

QString GData::smtpSend(QString to, QString subject, QString html, bool ssl)
{
    // The empty path stands for a mail without an attachment.
    return smtpSendAttach(to, subject, html, QString(), ssl);
}

QString GData::smtpSendReport()
{
    return ReportMail::sendReport(m_strReportEmail, m_strReportHtml);
}

QString GData::smtpSendAttachExt(QString to, QString subject, QString html, QString attachmentPath, bool first)
{
    return ReportMail::sendWithSender(to, subject, html, attachmentPath, first);
}

QString GData::smtpSendVideoReport(QString to)
{
    const QString text = readTestResult();
    // An address given by the caller wins; otherwise the configured one is used, or an empty one
    // when there is no configuration object.
    const QString recipient = to.isEmpty() ? (m_pCamCfg ? m_pCamCfg->m_strEmailAddress : QString()) : to;
    return ReportMail::sendVideoReport(text, recipient);
}
