#pragma once

#include "report/mimepart.h"

// A text/plain part in UTF-8, sent 8bit.
class MimeText : public MimePart
{
    Q_OBJECT
public:
    explicit MimeText(const QString& text = QString());
    ~MimeText() override;

    void setText(const QString& text);
    const QString& getText() const;

protected:
    QString text;
    void prepare() override;
};
