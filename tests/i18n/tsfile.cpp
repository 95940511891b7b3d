/*
 * Parses .ts files into message lists and runs lupdate and lrelease as child processes in the
 * source directory. Fresh texts take both routes: sourceTexts() has lupdate write a temporary .ts
 * file and then parses it with the same reader as the committed files. Failures come back as a
 * false or empty result with a text for the test to print.
 */
#include "tests/i18n/tsfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QXmlStreamReader>

namespace TsFile {

namespace {

QString sourceDir()
{
    return QString::fromUtf8(PELORIN_TEST_SOURCE_DIR);
}

bool runTool(const QString& program, const QStringList& args, QString* output)
{
    QProcess process;
    process.setWorkingDirectory(sourceDir());
    // Merges error output into the normal output, so a caller's failure report has both.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, args);
    // False when the tool did not start or is still running after two minutes. A crash counts as
    // ended, which is why the exit status is checked as well.
    const bool ended = process.waitForFinished(120000);
    if (output)
        *output = QString::fromUtf8(process.readAll());
    return ended && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

}  // namespace

QStringList locales()
{
    return {QStringLiteral("en_US"), QStringLiteral("zh_CN"), QStringLiteral("es_ES")};
}

QString committedPath(const QString& locale)
{
    return sourceDir() + QStringLiteral("/resources/i18n/app_%1.ts").arg(locale);
}

// error must not be null. It is left unchanged on success, so a valid file without messages gives
// an empty list and no error text.
QList<TsMessage> read(const QString& path, QString* error)
{
    QList<TsMessage> messages;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot open %1").arg(path);
        return {};
    }
    QXmlStreamReader xml(&file);
    QString context;
    TsMessage message;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        const auto name = xml.name();
        if (name == QLatin1String("context")) {
            context.clear();
        } else if (name == QLatin1String("name")) {
            context = xml.readElementText();
        } else if (name == QLatin1String("message")) {
            // Starts afresh, so that no locations or type carry over from the message before.
            message = TsMessage();
            message.context = context;
        } else if (name == QLatin1String("location")) {
            // File names are relative to the .ts file.
            const QString name = xml.attributes().value(QLatin1String("filename")).toString();
            message.locations << QDir::cleanPath(QFileInfo(path).absoluteDir().absoluteFilePath(name))
                    + QLatin1Char(':') + xml.attributes().value(QLatin1String("line")).toString();
        } else if (name == QLatin1String("source")) {
            message.source = xml.readElementText();
        } else if (name == QLatin1String("translation")) {
            message.type = xml.attributes().value(QLatin1String("type")).toString();
            // Plural forms are child elements, which the default mode would report as an error.
            message.translation = xml.readElementText(QXmlStreamReader::IncludeChildElements);
            // The message is stored here, so one without a translation element is not listed.
            messages << message;
        }
    }
    if (xml.hasError()) {
        *error = QStringLiteral("%1: %2").arg(path, xml.errorString());
        // Drops the messages read before the error, so a caller never gets part of a file.
        return {};
    }
    return messages;
}

bool runLupdate(const QStringList& tsFiles, const QStringList& extraArgs, QString* output)
{
    QStringList args = extraArgs;
    args << QStringLiteral("-I") << sourceDir() << QStringLiteral("-extensions") << QStringLiteral("cpp,h,ui");
    args << QString::fromUtf8(PELORIN_TR_SOURCE_DIRS).split(QLatin1Char(','));
    // Must come last: lupdate takes the file names after -ts as translation files.
    args << QStringLiteral("-ts") << tsFiles;
    return runTool(QString::fromUtf8(PELORIN_LUPDATE), args, output);
}

QList<TsMessage> sourceTexts(QString* error)
{
    // Removed with its file on return, so the file has to be read before that.
    QTemporaryDir dir;
    const QString ts = dir.filePath(QStringLiteral("sources.ts"));
    QString output;
    if (!runLupdate({ts}, {QStringLiteral("-locations"), QStringLiteral("absolute")}, &output)) {
        *error = QStringLiteral("lupdate failed: ") + output;
        return {};
    }
    return read(ts, error);
}

bool runLrelease(const QString& tsFile, const QString& qmFile, QString* output)
{
    return runTool(QString::fromUtf8(PELORIN_LRELEASE), {tsFile, QStringLiteral("-qm"), qmFile}, output);
}

}  // namespace TsFile
