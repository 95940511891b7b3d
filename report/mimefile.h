#pragma once

#include "report/mimepart.h"

class QFile;

// A file sent Base64-encoded as application/octet-stream: either read from a
// file (owned, read when the part is prepared) or given as bytes.
class MimeFile : public MimePart
{
    Q_OBJECT
public:
    explicit MimeFile(QFile* file);
    MimeFile(const QByteArray& stream, const QString& fileName);
    ~MimeFile() override;

protected:
    QFile* file;
    void prepare() override;
};
