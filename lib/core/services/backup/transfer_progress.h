#pragma once

#include <QtGlobal>
#include <algorithm>
#include <functional>
#include <optional>

namespace quillora {

// How far a backup, restore, download or import has come: `done` of `total` bytes or
// items. A total of 0 means it is not known (yet); the dialog then runs without a figure.
struct TransferProgress {
    enum class Unit { bytes, items };

    qint64 done = 0;
    qint64 total = 0;
    Unit unit = Unit::bytes;

    bool hasTotal() const { return total > 0; }
    // 0..1, or nothing without a total.
    std::optional<double> fraction() const {
        if (!hasTotal()) return std::nullopt;
        return double(std::clamp<qint64>(done, 0, total)) / double(total);
    }
    bool operator==(const TransferProgress&) const = default;
};

using TransferProgressCallback = std::function<void(const TransferProgress&)>;

}  // namespace quillora
