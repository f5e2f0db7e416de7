#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <optional>

namespace quillora::test {

// A multipart/form-data body as a speech-to-text provider receives it, split into parts,
// so tests can check each field and the uploaded file exactly.
class SttMultipartForm {
public:
    struct Part {
        QByteArray name;
        std::optional<QByteArray> fileName;
        QByteArray contentType;
        QByteArray body;
    };

    // Parses `body` with the boundary named in `contentType`; no parts when either is malformed.
    static SttMultipartForm parse(const QByteArray& contentType, const QByteArray& body);

    const QList<Part>& parts() const { return _parts; }
    std::optional<Part> part(const QByteArray& name) const;
    // The field's value, or nothing when the form has no such field.
    std::optional<QByteArray> field(const QByteArray& name) const;
    QList<QByteArray> names() const;

private:
    QList<Part> _parts;
};

}  // namespace quillora::test
