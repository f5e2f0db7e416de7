#pragma once

#include <string>

#include "native_messenger.h"

namespace quillora {

// What a platform facility's native half receives when it is attached to the host:
// its registrar name and the messenger its channels talk over.
class PluginRegistrar {
public:
    virtual ~PluginRegistrar() = default;
    virtual const std::string& name() const = 0;
    virtual NativeMessenger& messenger() = 0;
};

// Hands out one registrar per facility name.
class PluginRegistry {
public:
    virtual ~PluginRegistry() = default;
    virtual PluginRegistrar& registrarForPlugin(const std::string& name) = 0;
};

}  // namespace quillora
