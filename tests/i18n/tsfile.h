#pragma once

// Reading the translation files and running the Qt translation tools on the
// program's sources, for the translation and text-fit tests.

#include <QList>
#include <QString>
#include <QStringList>

struct TsMessage
{
    QString context;
    QString source;
    QString translation;
    QString type;  // "", "unfinished", "vanished" or "obsolete"
    QStringList locations;  // "absolute file path:line", when the file records them

    bool active() const { return type != QLatin1String("vanished") && type != QLatin1String("obsolete"); }
    bool finished() const { return type.isEmpty(); }
};

namespace TsFile {

// The three locales the program ships, English first.
QStringList locales();
// The committed file of a locale (resources/i18n/app_<locale>.ts).
QString committedPath(const QString& locale);
// Every message of a .ts file, in file order; empty with error set on failure.
QList<TsMessage> read(const QString& path, QString* error);
// Runs lupdate over the sources as the build's lupdate target does, on the
// given .ts files (they are updated in place). extraArgs go first.
bool runLupdate(const QStringList& tsFiles, const QStringList& extraArgs, QString* output);
// Every translatable text of the sources, with absolute locations.
QList<TsMessage> sourceTexts(QString* error);
// Runs lrelease on a .ts file into qmFile; returns its report.
bool runLrelease(const QString& tsFile, const QString& qmFile, QString* output);

}  // namespace TsFile
