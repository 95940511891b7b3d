#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

// Folds encoded body text into lines of at most maxLength characters.
class MimeContentFormatter : public QObject
{
    Q_OBJECT
public:
    explicit MimeContentFormatter(int maxLength = 76);

    void setMaxLength(int length);
    int getMaxLength() const;

    // Without quotedPrintable: a hard CR LF after every maxLength characters.
    // With it: soft line breaks ("=" CR LF) that never split an "=XX".
    QString format(const QString& content, bool quotedPrintable = false) const;

private:
    int max_length;
};

// One MIME entity: its header and its encoded body, built by prepare().
class MimePart : public QObject
{
    Q_OBJECT
public:
    enum Encoding { Encoding7Bit, Encoding8Bit, EncodingBase64, EncodingQuotedPrintable };

    MimePart();
    ~MimePart() override;

    const QString& getHeader() const;
    const QByteArray& getContent() const;

    void setContent(const QByteArray& content);
    void setHeader(const QString& header);
    void addHeaderLine(const QString& line);

    void setContentId(const QString& cId);
    const QString& getContentId() const;
    void setContentName(const QString& cName);
    const QString& getContentName() const;
    void setContentType(const QString& cType);
    const QString& getContentType() const;
    void setCharset(const QString& charset);
    const QString& getCharset() const;
    void setEncoding(Encoding enc);
    Encoding getEncoding() const;

    MimeContentFormatter& getContentFormatter();

    // The prepared text; prepares the part first when that has not happened.
    virtual QString toString();
    virtual void prepare();

protected:
    QString header;
    QByteArray content;
    QString cId;
    QString cName;
    QString cType;
    QString cCharset;
    QString cBoundary;
    Encoding cEncoding;
    QString mimeString;
    bool prepared;
    MimeContentFormatter formatter;
};
