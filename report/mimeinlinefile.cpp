/*
 * Marks a file part as inline, adding the header before MimeFile::prepare() runs.
 */
#include "report/mimeinlinefile.h"

MimeInlineFile::MimeInlineFile(QFile* file)
    : MimeFile(file)
{
}

MimeInlineFile::~MimeInlineFile() = default;

void MimeInlineFile::prepare()
{
    header += QLatin1String("Content-Disposition: inline\r\n");
    MimeFile::prepare();
}
