/*
 * Carries a string as a mail part. prepare() puts its UTF-8 bytes into content, replacing anything
 * given to setContent(), before the base class writes the part.
 */
#include "report/mimetext.h"

MimeText::MimeText(const QString& txt)
    : text(txt)
{
    cType = QStringLiteral("text/plain");
    cCharset = QStringLiteral("utf-8");
    cEncoding = Encoding8Bit;
}

MimeText::~MimeText() = default;

void MimeText::setText(const QString& text) { this->text = text; }
const QString& MimeText::getText() const { return text; }

void MimeText::prepare()
{
    content = text.toUtf8();
    MimePart::prepare();
}
