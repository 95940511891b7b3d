/*
 * Marks a file part as an attachment by appending the disposition header before
 * MimeFile::prepare() loads the content.
 */
#include "report/mimeattachment.h"

MimeAttachment::MimeAttachment(QFile* file)
    : MimeFile(file)
{
}

MimeAttachment::MimeAttachment(const QByteArray& stream, const QString& fileName)
    : MimeFile(stream, fileName)
{
}

MimeAttachment::~MimeAttachment() = default;

void MimeAttachment::prepare()
{
    header += QLatin1String("Content-disposition: attachment\r\n");
    MimeFile::prepare();
}
