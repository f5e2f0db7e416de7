#pragma once

#include <QString>

namespace quillora {

// A microphone as the platform lists it; the id is what a recording is started with.
struct AudioInputDevice {
    QString id;
    QString label;

    bool operator==(const AudioInputDevice&) const = default;
};

}  // namespace quillora
