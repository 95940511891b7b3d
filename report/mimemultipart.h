/*
 * Declares a part whose body is built from other parts, held as plain pointers that must stay
 * valid for as long as prepare() may run.
 */
#pragma once

#include "report/mimepart.h"

#include <QList>

// A multipart entity framing its child parts (not owned) with a boundary.
class MimeMultiPart : public MimePart
{
    Q_OBJECT
public:
    // The values index the table of type names in mimemultipart.cpp, so a new type needs its name
    // at the same position there.
    enum MultiPartType {
        MultiPartMixed = 0,
        MultiPartDigest = 1,
        MultiPartAlternative = 2,
        MultiPartRelated = 3,
        MultiPartReport = 4,
        MultiPartSigned = 5,
        MultiPartEncrypted = 6
    };

    explicit MimeMultiPart(MultiPartType type = MultiPartRelated);
    ~MimeMultiPart() override;

    void setMimeType(MultiPartType type);
    MultiPartType getMimeType() const;

    const QList<MimePart*>& getParts() const;
    void addPart(MimePart* part);

    void prepare() override;

protected:
    QList<MimePart*> parts;
    MultiPartType type;
};
