#pragma once

#include "report/mimefile.h"

// A file part shown inline.
class MimeInlineFile : public MimeFile
{
    Q_OBJECT
public:
    explicit MimeInlineFile(QFile* file);
    ~MimeInlineFile() override;

protected:
    void prepare() override;
};
