#pragma once

#include <QList>

#include "core/helpers/connection_kind.h"

namespace quillora {

// The platform's view of the current network connections; asked afresh on each call.
class ConnectivityChecker {
public:
    virtual ~ConnectivityChecker() = default;
    virtual QList<ConnectionKind> currentKinds() = 0;
};

}  // namespace quillora
