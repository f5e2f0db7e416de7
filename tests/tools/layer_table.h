#pragma once

#include <QString>
#include <QStringList>

#include <vector>

namespace quillora::test {

// The order of the source tree's layers. A layer is a folder below lib/ (its path there, e.g.
// "core/services") or "runner"; "features/*" stands for each screen's folder, a layer of its own.
// A layer may include itself, any layer of a lower tier, and the layers of its own tier where the
// tier lets its members meet; beyond that only the pairs named as exceptions.
class LayerTable {
public:
    struct Tier {
        QStringList layers;
        bool membersMeet = false;
    };
    struct Pair {
        QString from;
        QString to;
    };
    LayerTable(std::vector<Tier> tiers, std::vector<Pair> exceptions);

    // The tree's own table.
    static const LayerTable& tree();

    // The layer of a file given by its path below the tree's root ("lib/core/utils/logger.h"),
    // empty when no layer holds it.
    QString layerOf(const QString& path) const;
    bool allows(const QString& from, const QString& to) const;
    // The pairs allowed beyond the order, each for a reason the table gives.
    const std::vector<Pair>& exceptions() const { return exceptions_; }
    // Whether an edge between two layers is one the exception `pair` allows.
    bool matches(const Pair& pair, const QString& from, const QString& to) const;

private:
    int tierOf(const QString& layer) const;
    bool isException(const QString& from, const QString& to) const;

    std::vector<Tier> tiers_;
    std::vector<Pair> exceptions_;
};

}  // namespace quillora::test
