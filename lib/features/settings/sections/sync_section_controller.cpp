/*
 * Drives the sync section as a small state machine: the signed-in user and a probe of the remote
 * and local keys decide the step. Each action runs as a coroutine on the key service, the engine
 * or the session, then reports through `message` and refreshes state through `changed`. Setting
 * up, unlocking and locking end in a new probe, and that probe also starts or stops the engine's
 * automatic runs. Texts are built when read from `localeName_`, so a language change needs only
 * `changed`. After a wait, the coroutines that use members again check their life token first.
 */
#include "features/settings/sections/sync_section_controller.h"

#include "core/services/cloud/cloud_auth_session.h"
#include "core/services/cloud/current_user_stream.h"
#include "core/services/sync/sync_master_key_error.h"
#include "core/services/sync/sync_master_key_service.h"
#include "core/services/sync/sync_service.h"
#include "features/settings/sections/sync_report_formatter.h"
#include "l10n/l10n_delegate.h"
#include "core/failure_texts/shown_error_text.h"

namespace quillora {

namespace {

const QString kSuccess = QStringLiteral("success");
const QString kWarning = QStringLiteral("warning");
const QString kInfo = QStringLiteral("info");

}  // namespace

SyncSectionController::SyncSectionController(Dependencies deps, QObject* parent) : QObject(parent), deps_(std::move(deps)) {
    if (deps_.users) {
        // Takes a user who is already known, because the signal connected below reports later
        // changes.
        if (deps_.users->hasValue()) user_ = deps_.users->latest();
        connect(deps_.users, &CurrentUserStream::userChanged, this, &SyncSectionController::onUserChanged);
    }
    ticker_.setInterval(tickInterval);
    // No data changes on a tick. It makes bindings read `reportLine` again, so that its relative
    // time grows older on screen.
    connect(&ticker_, &QTimer::timeout, this, &SyncSectionController::changed);
}

// Ends the life tokens, so a coroutine that resumes later returns before it touches members that
// are gone.
SyncSectionController::~SyncSectionController() { guard_.end(); }

QDateTime SyncSectionController::now() const { return deps_.clock ? deps_.clock() : QDateTime::currentDateTime(); }

void SyncSectionController::setLocaleName(const QString& name) {
    if (name == localeName_) return;
    localeName_ = name;
    emit changed();
}

QString SyncSectionController::step() const {
    if (!user_) return QStringLiteral("signedOut");
    // A running probe hides the earlier answer. A probe that found nobody signed in, while `user_`
    // is set, also counts as unfinished, so setup is not offered on its account.
    if (!probe_ || probing_ || !probe_->signedIn) return QStringLiteral("probing");
    // The remote key is tested first: without one there is nothing to unlock, whatever this device
    // holds.
    if (!probe_->remoteKey) return QStringLiteral("setup");
    return probe_->localKey ? QStringLiteral("ready") : QStringLiteral("unlock");
}

QString SyncSectionController::reportLine() const {
    // An exception from the latest run takes precedence over an older report, which stays in
    // `report_` until a new one replaces it.
    if (thrown_) return lookupL10n(localeName_).syncReportFailed(shownErrorText(lookupL10n(localeName_), thrown_));
    if (!report_) return {};
    // The time comes from the engine at each read, not from the report, so the two can change
    // separately.
    const std::optional<QDateTime> at = deps_.engine ? deps_.engine->lastSyncAt() : std::nullopt;
    return SyncReportFormatter::format(lookupL10n(localeName_), *report_, at, now());
}

QString SyncSectionController::warningLine() const {
    if (thrown_ || !report_ || report_->notApplied <= 0) return {};
    return SyncReportFormatter::warning(lookupL10n(localeName_), *report_);
}

QString SyncSectionController::accountSubtitle() const {
    const L10n l10n = lookupL10n(localeName_);
    if (!user_) return l10n.syncAccountSignedOutSubtitle();
    return user_->email.isEmpty() ? l10n.syncAccountSignedIn() : user_->email;
}

QString SyncSectionController::passphraseError(bool setup, const QString& passphrase, const QString& confirmation) const {
    const L10n l10n = lookupL10n(localeName_);
    // Spaces at the ends don't count, as `setUp` and `unlock` trim them too: eleven letters and a
    // space have length 11 and are refused, while twelve letters pass.
    const QString trimmed = passphrase.trimmed();
    if (trimmed.size() < minimumPassphraseLength) return l10n.syncPassphraseTooShort();
    // The length is checked first, so two different short entries get the length message.
    // Unlocking ignores the confirmation.
    if (setup && confirmation.trimmed() != trimmed) return l10n.syncPassphraseMismatch();
    return {};
}

void SyncSectionController::start() {
    // A second call would connect the report signal twice.
    if (started_) return;
    started_ = true;
    ticker_.start();
    if (deps_.engine)
        connect(deps_.engine, &SyncService::lastReportChanged, this, [this] { keepReport(deps_.engine->lastReport()); });
    _refreshProbe();
}

void SyncSectionController::onUserChanged(std::optional<CloudUser> user) {
    // Same means signed out before and after, or the same id. A changed email then refreshes the
    // subtitle without a new probe.
    const bool same = user_.has_value() == user.has_value() && (!user || user_->id == user->id);
    user_ = user;
    emit changed();
    if (same || !started_) return;
    // The running probe may already have read the previous user. The flag sends its loop round
    // again instead of starting a second probe beside it.
    if (probing_) {
        probeAgain_ = true;
        return;
    }
    _refreshProbe();
}

void SyncSectionController::keepReport(const std::optional<SyncReport>& report) {
    // An absent report leaves the current line as it is.
    if (!report) return;
    report_ = report;
    // Otherwise the old exception would go on hiding the new report in `reportLine`.
    thrown_ = nullptr;
    emit changed();
}

QCoro::Task<void> SyncSectionController::_refreshProbe() {
    // One probe at a time: a call made meanwhile returns at once, without waiting for the running
    // one.
    if (probing_) co_return;
    const LifeToken alive = guard_.token();
    do {
        probeAgain_ = false;
        probing_ = true;
        emit changed();
        // Read afresh from the stream on each pass, so a repeat asked for by `onUserChanged` sees
        // the new user.
        const std::optional<CloudUser> user =
            deps_.users && deps_.users->hasValue() ? deps_.users->latest() : std::nullopt;
        Probe found;
        if (user && deps_.keys) {
            found.signedIn = true;
            auto asking = deps_.keys->hasRemoteKey();
            found.remoteKey = co_await asking;
            if (!alive) co_return;
            auto loading = deps_.keys->loadFromKeychain();
            found.localKey = (co_await loading).has_value();
            if (!alive) co_return;
        }
        // Stored as a whole after both answers are in, so `step` never sees half a probe.
        probe_ = found;
        probing_ = false;
        emit changed();
        // In a do-while, `continue` jumps to the condition, so a waiting `probeAgain_` is still
        // honoured on these early ways out.
        if (!found.signedIn || !deps_.engine) continue;
        if (!found.localKey) {
            deps_.engine->stopAutoSync();
            continue;
        }
        deps_.engine->startAutoSync();
        deps_.engine->requestSync(std::chrono::seconds(1));
        // The stored report fills the line after a restart. Once this controller has a report of
        // its own, it is not read.
        if (!report_) {
            auto reading = deps_.engine->loadLastPersistedReport();
            const std::optional<SyncReport> stored = co_await reading;
            if (!alive) co_return;
            keepReport(stored);
        }
    } while (probeAgain_);
}

QCoro::Task<void> SyncSectionController::_runSync() {
    if (syncing_ || !deps_.engine) co_return;
    const LifeToken alive = guard_.token();
    syncing_ = true;
    emit changed();
    SyncReport report;
    std::optional<QString> failure;
    // The exception itself is kept beside its text: the text goes into the message now, and
    // `reportLine` words the exception again in whatever language is set later.
    std::exception_ptr thrown;
    try {
        auto running = deps_.engine->syncNow();
        report = co_await running;
    } catch (...) {
        thrown = std::current_exception();
        failure = loggedErrorText(lookupL10n(localeName_), thrown, QStringLiteral("[Sync] Syncing"));
    }
    if (!alive) co_return;
    syncing_ = false;
    if (failure) {
        thrown_ = thrown;
        emit changed();
        emit message(lookupL10n(localeName_).syncFailedSnack(*failure), kWarning);
        co_return;
    }
    // This also announces the cleared `syncing_`, through the `changed` in `keepReport`.
    showReport(report);
}

QCoro::Task<void> SyncSectionController::_forceFullSync() {
    if (syncing_ || !deps_.engine) co_return;
    const LifeToken alive = guard_.token();
    syncing_ = true;
    emit changed();
    SyncReport report;
    std::optional<QString> failure;
    try {
        // Must finish before `syncNow` starts. Both share one try block, so if this step throws,
        // no run follows.
        auto clearing = deps_.engine->forceFullSync();
        co_await clearing;
        auto running = deps_.engine->syncNow();
        report = co_await running;
    } catch (...) {
        failure = loggedErrorText(lookupL10n(localeName_), std::current_exception(), QStringLiteral("[Sync] Full sync"));
    }
    if (!alive) co_return;
    syncing_ = false;
    if (failure) {
        emit changed();
        emit message(lookupL10n(localeName_).syncFailedSnack(*failure), kWarning);
        co_return;
    }
    showReport(report);
}

void SyncSectionController::showReport(const SyncReport& report) {
    // The line is updated before the message goes out. A report with an error is kept too, so the
    // line shows the failure.
    keepReport(report);
    if (!report.error) return;
    const L10n l10n = lookupL10n(localeName_);
    emit message(l10n.syncFailedSnack(SyncReportFormatter::failure(l10n, report.failure.value_or(SyncFailure{}))), kWarning);
}

QCoro::Task<void> SyncSectionController::_setUp(QString passphrase) {
    if (passphrase.isEmpty() || !deps_.keys) co_return;
    const LifeToken alive = guard_.token();
    std::optional<QString> failure;
    bool keyExists = false;
    try {
        auto setting = deps_.keys->setupNewKey(passphrase);
        co_await setting;
    } catch (const SyncMasterKeyException& e) {
        // The handler only notes this case, since C++ does not allow `co_await` inside a catch
        // block. The probe follows further down.
        keyExists = e.error() == SyncMasterKeyError::remoteKeyExists;
        failure = loggedErrorText(lookupL10n(localeName_), std::current_exception(), QStringLiteral("[Sync] Setting up"));
    } catch (...) {
        failure = loggedErrorText(lookupL10n(localeName_), std::current_exception(), QStringLiteral("[Sync] Setting up"));
    }
    if (!alive) co_return;
    const L10n l10n = lookupL10n(localeName_);
    if (failure) {
        emit message(l10n.syncSetupFailed(*failure), kWarning);
        // Another device set up first: its key is there to unlock.
        if (keyExists) {
            // The new probe finds the remote key and moves the step from setup to unlock.
            auto probing = _refreshProbe();
            co_await probing;
        }
        co_return;
    }
    emit message(l10n.syncEnabledMessage(), kSuccess);
    auto probing = _refreshProbe();
    // Waits so that the step is normally up to date before the first run begins.
    co_await probing;
    // Not awaited: a QCoro task starts when called and goes on after this coroutine ends.
    if (alive) _runSync();
}

QCoro::Task<void> SyncSectionController::_unlock(QString passphrase) {
    if (passphrase.isEmpty() || !deps_.keys) co_return;
    const LifeToken alive = guard_.token();
    std::optional<QString> failure;
    try {
        auto unlocking = deps_.keys->unlockWithPassphrase(passphrase);
        co_await unlocking;
    } catch (const SyncMasterKeyException& e) {
        // A wrong passphrase is an ordinary user mistake, so it gets its own plain text and no log
        // entry. Other errors are logged and wrapped in the general unlock text.
        failure = e.error() == SyncMasterKeyError::wrongPassphrase
                      ? lookupL10n(localeName_).syncWrongPassphrase()
                      : lookupL10n(localeName_).syncUnlockFailed(loggedErrorText(lookupL10n(localeName_), std::current_exception(), QStringLiteral("[Sync] Unlocking")));
    } catch (...) {
        failure = lookupL10n(localeName_).syncUnlockFailed(loggedErrorText(lookupL10n(localeName_), std::current_exception(), QStringLiteral("[Sync] Unlocking")));
    }
    if (!alive) co_return;
    if (failure) {
        emit message(*failure, kWarning);
        co_return;
    }
    emit message(lookupL10n(localeName_).syncDeviceUnlockedMessage(), kSuccess);
    auto probing = _refreshProbe();
    co_await probing;
    if (alive) _runSync();
}

QCoro::Task<void> SyncSectionController::_lockDevice() {
    if (!deps_.keys) co_return;
    const LifeToken alive = guard_.token();
    auto forgetting = deps_.keys->forgetLocalKey();
    co_await forgetting;
    if (!alive) co_return;
    emit message(lookupL10n(localeName_).syncDeviceLockedMessage(), kInfo);
    // When this probe finds no local key, it stops the automatic runs and the step returns to
    // unlock.
    auto probing = _refreshProbe();
    co_await probing;
}

QCoro::Task<void> SyncSectionController::_signOut() {
    if (!deps_.auth) co_return;
    // Nothing is reset here: `user_` changes when the user stream reports it to `onUserChanged`.
    auto leaving = deps_.auth->signOut();
    co_await leaving;
}

}  // namespace quillora
