#pragma once

#include <QtGlobal>
#include <limits>
#include <optional>

namespace quillora {

// A number read from outside (a JSON reply, a payload) taken as a whole number only when
// it is one and fits: converting a double outside the target's range is undefined, so
// the range is checked on the double before any conversion.
class WholeNumber {
public:
    // `value` when it is finite, has no fraction and lies within [min, max]; else none.
    static std::optional<qint64> of(double value, qint64 min = std::numeric_limits<qint64>::min(),
                                    qint64 max = std::numeric_limits<qint64>::max());
};

}  // namespace quillora
