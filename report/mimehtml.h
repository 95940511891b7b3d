#pragma once

#include "report/mimetext.h"

// A text/html part in UTF-8, sent 8bit.
class MimeHtml : public MimeText
{
    Q_OBJECT
public:
    explicit MimeHtml(const QString& html = QString());
    ~MimeHtml() override;

    void setHtml(const QString& html);
    const QString& getHtml() const;

protected:
    void prepare() override;
};
