#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

#include "layer_table.h"

namespace quillora::test {

// Reads every `#include "..."` of the C++ files below lib/ and runner/ of a source tree, finds
// the file it names as the compiler does (beside the including file first, then lib/, and for
// the runner runner/ too), and checks the pair of their layers against a LayerTable. An
// include that names no file of the tree (a Qt, system or generated header) is not an edge.
class IncludeLayerScan {
public:
    struct Result {
        // "path:line: from includes to (the included path)" for each edge the table does not
        // allow, and a line for each file in no layer or that could not be read.
        QStringList findings;
        // The count of edges not allowed, per "from -> to" pair.
        QMap<QString, int> upwardPairs;
        // The count of edges per pair of different layers, allowed or not.
        QMap<QPair<QString, QString>, int> pairs;
        int files = 0;
        int edges = 0;
    };
    static Result run(const QString& root, const LayerTable& table);
};

}  // namespace quillora::test
