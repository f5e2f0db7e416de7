#pragma once

#include <QString>
#include <QUrl>
#include <functional>
#include <qcoro/qcorotask.h>

namespace quillora {

// Downloads one release archive to a file with a client of its own, reporting the share
// received. No time limit: the archives are large and slow links must still finish.
class ParakeetArchiveDownload {
public:
    using FractionCallback = std::function<void(double fraction)>;

    // Writes the body of `url` to `path` from its start (an older file is overwritten),
    // calling `onFraction` after each chunk when the length is known and with 1.0 at the
    // end. Throws ParakeetException on a status other than 200, a network failure, a body
    // shorter than announced or a file that cannot be written.
    static QCoro::Task<void> run(QUrl url, QString path, FractionCallback onFraction);
};

}  // namespace quillora
