/*
 * Splits a multipart/form-data body into its parts and looks them up by name. `parse` takes the
 * boundary from the content type, then steps from delimiter to delimiter, reading the headers of
 * each part and copying its bytes unchanged. The lookups read the list that `parse` has filled.
 */
#include "servers/stt_multipart_form.h"

#include <QRegularExpression>

namespace quillora::test {

namespace {

QByteArray dispositionParameter(const QByteArray& disposition, const QByteArray& name) {
    // The parameter must follow the start or a semicolon; otherwise a search for "name" could
    // match inside "filename".
    const QRegularExpression re(QStringLiteral("(?:^|;)\\s*%1=\"([^\"]*)\"").arg(QString::fromLatin1(name)));
    const auto match = re.match(QString::fromUtf8(disposition));
    return match.hasMatch() ? match.captured(1).toUtf8() : QByteArray();
}

}  // namespace

SttMultipartForm SttMultipartForm::parse(const QByteArray& contentType, const QByteArray& body) {
    SttMultipartForm form;
    const qsizetype at = contentType.indexOf("boundary=");
    if (!contentType.startsWith("multipart/form-data") || at < 0) return form;
    // 9 is the length of "boundary=". Parameters after the next semicolon are cut off, and the
    // value may be in quotes.
    QByteArray boundary = contentType.mid(at + 9).split(';').value(0).trimmed();
    if (boundary.startsWith('"')) boundary = boundary.mid(1, boundary.size() - 2);
    const QByteArray delimiter = "--" + boundary;

    qsizetype pos = body.indexOf(delimiter);
    while (pos >= 0) {
        pos += delimiter.size();
        // Two dashes right after the delimiter mark the end of the form.
        if (body.mid(pos, 2) == "--") break;
        pos += 2;  // CRLF after the delimiter
        const qsizetype headerEnd = body.indexOf("\r\n\r\n", pos);
        // The CRLF before a delimiter belongs to the delimiter, so it is searched for along with
        // it and stays out of the part's body.
        const qsizetype next = body.indexOf("\r\n" + delimiter, pos);
        // A header end beyond the next delimiter belongs to a later part. One broken part discards
        // those already read.
        if (headerEnd < 0 || next < 0 || headerEnd > next) return SttMultipartForm();
        Part part;
        for (const QByteArray& line : body.mid(pos, headerEnd - pos).split('\n')) {
            const qsizetype colon = line.indexOf(':');
            if (colon < 0) continue;
            const QByteArray name = line.left(colon).trimmed().toLower();
            const QByteArray value = line.mid(colon + 1).trimmed();
            if (name == "content-disposition") {
                part.name = dispositionParameter(value, "name");
                // `fileName` stays unset for plain fields, which tells them from uploads.
                if (value.contains("filename=")) part.fileName = dispositionParameter(value, "filename");
            } else if (name == "content-type") {
                part.contentType = value;
            }
        }
        part.body = body.mid(headerEnd + 4, next - headerEnd - 4);
        form._parts.append(part);
        // Skip the CRLF so that `pos` is on the delimiter again, as the loop expects.
        pos = next + 2;
    }
    return form;
}

std::optional<SttMultipartForm::Part> SttMultipartForm::part(const QByteArray& name) const {
    // With duplicate names the first part wins; `names` lists them all.
    for (const Part& p : _parts)
        if (p.name == name) return p;
    return std::nullopt;
}

std::optional<QByteArray> SttMultipartForm::field(const QByteArray& name) const {
    const auto p = part(name);
    if (!p) return std::nullopt;
    return p->body;
}

QList<QByteArray> SttMultipartForm::names() const {
    QList<QByteArray> out;
    for (const Part& p : _parts) out.append(p.name);
    return out;
}

}  // namespace quillora::test
