/*
 * Supplies a part's bytes, either from a given array or from an owned QFile that is read only when
 * prepare() runs, before control passes to MimePart::prepare().
 */
#include "report/mimefile.h"

#include <QFile>
#include <QFileInfo>

MimeFile::MimeFile(QFile* file)
    : file(file)
{
    cType = QStringLiteral("application/octet-stream");
    cName = file ? QFileInfo(file->fileName()).fileName() : QString();
    cEncoding = EncodingBase64;
}

MimeFile::MimeFile(const QByteArray& stream, const QString& fileName)
    : file(nullptr)
{
    cEncoding = EncodingBase64;
    cType = QStringLiteral("application/octet-stream");
    cName = fileName;
    content = stream;
}

MimeFile::~MimeFile()
{
    // Null for a part built from bytes, where delete does nothing.
    delete file;
}

void MimeFile::prepare()
{
    if (file) {
        if (file->open(QIODevice::ReadOnly)) {
            content = file->readAll();
            file->close();
        } else {
            content.clear();
        }
    }
    MimePart::prepare();
}
