/*
 * Walks the sources below lib/ and runner/, resolves each quoted include to a file of the tree and
 * asks the layer table whether that edge is allowed. Every resolved include counts as an edge;
 * those between different layers are also counted by pair, and the forbidden ones become findings.
 * Files that cannot be read or have no layer are reported as well, so they do not drop out
 * unnoticed.
 */
#include "include_layer_scan.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace quillora::test {

namespace {

// The file an include names, as a path below the root; empty when it names none of the tree.
QString resolve(const QDir& root, const QString& from, const QString& included) {
    // The order decides: the first candidate that exists wins, so a file beside the including one
    // hides a file of the same name under lib/.
    QStringList candidates{QFileInfo(from).path() + '/' + included, QStringLiteral("lib/") + included};
    if (from.startsWith(QStringLiteral("runner/"))) candidates << QStringLiteral("runner/") + included;
    for (const QString& candidate : candidates) {
        // Folds "..": from lib/core/services/sync, "../../widgets/card.h" becomes
        // lib/core/widgets/card.h, the form the layer table is asked about.
        const QString clean = QDir::cleanPath(candidate);
        if (QFileInfo(root.filePath(clean)).isFile()) return clean;
    }
    return {};
}

}  // namespace

IncludeLayerScan::Result IncludeLayerScan::run(const QString& rootPath, const LayerTable& table) {
    // Anchored at the line start, so an include behind // does not match.
    static const QRegularExpression include(QStringLiteral(R"re(^\s*#\s*include\s*"([^"]+)")re"));
    const QDir root(rootPath);
    Result result;
    for (const QString& top : {QStringLiteral("lib"), QStringLiteral("runner")}) {
        QDirIterator it(root.filePath(top), {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = root.relativeFilePath(it.next());
            QFile file(root.filePath(path));
            if (!file.open(QIODevice::ReadOnly)) {
                result.findings << path + QStringLiteral(": could not be read");
                continue;
            }
            ++result.files;
            const QString from = table.layerOf(path);
            if (from.isEmpty()) result.findings << path + QStringLiteral(": in no layer");
            const QStringList lines = QString::fromUtf8(file.readAll()).split('\n');
            for (int i = 0; i < lines.size(); ++i) {
                const auto match = include.match(lines.at(i));
                if (!match.hasMatch()) continue;
                const QString target = resolve(root, path, match.captured(1));
                if (target.isEmpty()) continue;
                ++result.edges;
                const QString to = table.layerOf(target);
                if (from.isEmpty() || to.isEmpty()) continue;
                // Counted before the table is asked, so pairs that are allowed as exceptions show
                // up here too.
                if (from != to) ++result.pairs[{from, to}];
                if (table.allows(from, to)) continue;
                result.findings << QStringLiteral("%1:%2: %3 includes %4 (%5)")
                                       .arg(path)
                                       .arg(i + 1)
                                       .arg(from, to, target);
                ++result.upwardPairs[from + QStringLiteral(" -> ") + to];
            }
        }
    }
    // The directory iterator promises no order; sorting keeps reports comparable between runs.
    result.findings.sort();
    return result;
}

}  // namespace quillora::test
