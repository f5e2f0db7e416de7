#pragma once

class QObject;

namespace quillora {

class ActiveDevicesController;
class LoginController;
class ProviderContainer;
class SyncSectionController;

// The controllers of the account and sync screens, made over the container's services
// for one page (`parent` is the page's scope, which deletes them with it).
class AccountScreens {
public:
    static LoginController* login(ProviderContainer& container, QObject* parent);
    static SyncSectionController* syncSection(ProviderContainer& container, QObject* parent);
    static ActiveDevicesController* activeDevices(ProviderContainer& container, QObject* parent);
};

}  // namespace quillora
