/*
 * Builds the controllers of the login, sync and active devices pages from services read out of the
 * provider container. Whether a backend is configured decides how much a controller gets: without
 * one, the key service and the sync engine are passed as null, while the sign-in session is passed
 * in either case.
 */
#include "features/auth/account_screens.h"

#include "core/database/app_database.h"
#include "app/providers/app_providers.h"
#include "core/services/cloud/cloud_auth_session.h"
#include "core/services/cloud/current_user_stream.h"
#include "core/providers/provider_container.h"
#include "app/providers/service_endpoints.h"
#include "core/services/settings/settings_service.h"
#include "core/services/sync/sync_master_key_service.h"
#include "core/services/sync/sync_service.h"
#include "features/auth/login_controller.h"
#include "features/settings/screens/active_devices_controller.h"
#include "features/settings/sections/sync_section_controller.h"

namespace quillora {

namespace {

bool configured(ProviderContainer& c) { return c.read(serviceEndpointsProvider).backend.isConfigured(); }

// The real services exist only in a build with a backend; the offline stand-ins have no keys.
SyncMasterKeyService* keysOf(ProviderContainer& c) {
    // The configured test comes before the read, so without a backend the key service's provider
    // is not touched here. A service of another type gives null as well.
    return configured(c) ? dynamic_cast<SyncMasterKeyService*>(&c.read(syncMasterKeyServiceProvider)) : nullptr;
}

}  // namespace

LoginController* AccountScreens::login(ProviderContainer& container, QObject* parent) {
    // The controller keeps a reference to the session, which must therefore outlive it; the
    // configured flag is a copy taken now.
    return new LoginController(container.read(cloudAuthServiceProvider), configured(container), parent);
}

SyncSectionController* AccountScreens::syncSection(ProviderContainer& container, QObject* parent) {
    SyncSectionController::Dependencies deps;
    deps.auth = &container.read(cloudAuthServiceProvider);
    deps.users = &container.read(currentUserProvider);
    deps.keys = keysOf(container);
    deps.engine = configured(container) ? dynamic_cast<SyncService*>(&container.read(syncServiceProvider)) : nullptr;
    deps.accountTileShown = configured(container);
    // The engine stamps its reports with the database's clock; "5 min ago" counts on the same one.
    AppDatabase* database = &container.read(appDatabaseProvider);
    // The lambda holds a bare pointer, so the database has to live as long as this clock may be
    // called.
    deps.clock = [database] { return database->now(); };
    return new SyncSectionController(std::move(deps), parent);
}

ActiveDevicesController* AccountScreens::activeDevices(ProviderContainer& container, QObject* parent) {
    return new ActiveDevicesController(keysOf(container), container.read(settingsServiceProvider), parent);
}

}  // namespace quillora
