#pragma once

#include "report/mimefile.h"

// A file part marked as an attachment.
class MimeAttachment : public MimeFile
{
    Q_OBJECT
public:
    explicit MimeAttachment(QFile* file);
    MimeAttachment(const QByteArray& stream, const QString& fileName);
    ~MimeAttachment() override;

protected:
    void prepare() override;
};
