#pragma once

#include "core/helpers/connectivity_checker.h"

namespace quillora {

// The connections as the system reports them: the network-information backend's
// transport medium when one is available, else the interfaces that are up.
class SystemConnectivityChecker : public ConnectivityChecker {
public:
    QList<ConnectionKind> currentKinds() override;

private:
    static QList<ConnectionKind> fromInterfaces();
};

}  // namespace quillora
