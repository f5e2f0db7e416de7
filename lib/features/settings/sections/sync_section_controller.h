#pragma once

#include "core/utils/life_guard.h"
#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

#include "core/services/cloud/cloud_user.h"
#include "core/services/sync/sync_report.h"

namespace quillora {

class CloudAuthSession;
class CurrentUserStream;
class SyncMasterKeyService;
class SyncService;

// The sync settings section: finds the next step for this device (sign in, set up a
// passphrase, unlock, or sync), starts the engine's periodic runs once a key is here,
// runs, re-syncs, locks, and keeps the line about the last run current. The account tile
// below it shows who is signed in and signs out.
class SyncSectionController : public QObject {
    Q_OBJECT
    // "signedOut", "probing", "setup", "unlock" or "ready".
    Q_PROPERTY(QString step READ step NOTIFY changed)
    Q_PROPERTY(bool syncing READ syncing NOTIFY changed)
    // The last run's line; empty before any run.
    Q_PROPERTY(QString reportLine READ reportLine NOTIFY changed)
    // A warning under it when the last run left rows it could not apply; else empty.
    Q_PROPERTY(QString warningLine READ warningLine NOTIFY changed)
    Q_PROPERTY(bool accountTileShown READ accountTileShown CONSTANT)
    Q_PROPERTY(bool signedIn READ signedIn NOTIFY changed)
    Q_PROPERTY(QString accountSubtitle READ accountSubtitle NOTIFY changed)
    Q_PROPERTY(QString localeName READ localeName WRITE setLocaleName NOTIFY changed)

public:
    using Clock = std::function<QDateTime()>;
    static constexpr std::chrono::seconds tickInterval{60};
    static constexpr int minimumPassphraseLength = 12;

    struct Dependencies {
        CloudAuthSession* auth = nullptr;
        CurrentUserStream* users = nullptr;
        // Both absent in a build without a backend, where nobody is ever signed in.
        SyncMasterKeyService* keys = nullptr;
        SyncService* engine = nullptr;
        bool accountTileShown = false;
        Clock clock;
    };

    explicit SyncSectionController(Dependencies deps, QObject* parent = nullptr);
    ~SyncSectionController() override;

    QString step() const;
    bool syncing() const { return syncing_; }
    QString reportLine() const;
    QString warningLine() const;
    bool accountTileShown() const { return deps_.accountTileShown; }
    bool signedIn() const { return user_.has_value(); }
    QString accountSubtitle() const;
    const QString& localeName() const { return localeName_; }
    void setLocaleName(const QString& name);

    // The passphrase dialog's check: an error text, or empty when `passphrase` (trimmed) may go.
    Q_INVOKABLE QString passphraseError(bool setup, const QString& passphrase, const QString& confirmation) const;

    // After the section's first frame: the first probe, and from then on the reports.
    Q_INVOKABLE void start();
    Q_INVOKABLE void refreshProbe() { _refreshProbe(); }
    Q_INVOKABLE void runSync() { _runSync(); }
    Q_INVOKABLE void forceFullSync() { _forceFullSync(); }
    Q_INVOKABLE void setUp(const QString& passphrase) { _setUp(passphrase.trimmed()); }
    Q_INVOKABLE void unlock(const QString& passphrase) { _unlock(passphrase.trimmed()); }
    Q_INVOKABLE void lockDevice() { _lockDevice(); }
    Q_INVOKABLE void signOut() { _signOut(); }

    QCoro::Task<void> _refreshProbe();
    QCoro::Task<void> _runSync();
    QCoro::Task<void> _forceFullSync();
    QCoro::Task<void> _setUp(QString passphrase);
    QCoro::Task<void> _unlock(QString passphrase);
    QCoro::Task<void> _lockDevice();
    QCoro::Task<void> _signOut();

signals:
    void changed();
    // A snackbar: kind "success" (green), "warning" (orange) or "error".
    void message(const QString& text, const QString& kind);

private:
    struct Probe {
        bool signedIn = false;
        bool remoteKey = false;
        bool localKey = false;
    };
    void onUserChanged(std::optional<CloudUser> user);
    void keepReport(const std::optional<SyncReport>& report);
    // A run's report in the line, and in an orange message when it failed.
    void showReport(const SyncReport& report);
    QDateTime now() const;

    Dependencies deps_;
    std::optional<CloudUser> user_;
    std::optional<Probe> probe_;
    bool probing_ = false;
    bool probeAgain_ = false;  // the user changed while a probe ran
    bool syncing_ = false;
    bool started_ = false;
    std::optional<SyncReport> report_;
    // A run that threw instead of reporting: its line is worded from the exception each
    // time it is shown, so it follows a change of language.
    std::exception_ptr thrown_;
    QTimer ticker_;
    QString localeName_ = QStringLiteral("en");
    LifeGuard guard_;
};

}  // namespace quillora
