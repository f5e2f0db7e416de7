#pragma once

#include "core/utils/life_guard.h"
#include <QObject>
#include <QString>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

#include "core/services/transcription/parakeet/parakeet_progress.h"

namespace quillora {

class L10n;
class L10nScope;
class ParakeetService;

// The Parakeet sheet: whether the engine is installed, and an install started from here
// with its phase and progress.
class ParakeetModelManagerController : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool installed READ installed NOTIFY changed)
    Q_PROPERTY(bool installing READ installing NOTIFY changed)
    // 0..1 strictly between, or -1 for a running bar
    Q_PROPERTY(double progressValue READ progressValue NOTIFY changed)
    Q_PROPERTY(QString phaseText READ phaseText NOTIFY changed)
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
    Q_PROPERTY(QString buttonText READ buttonText NOTIFY changed)
    Q_PROPERTY(bool buttonEnabled READ buttonEnabled NOTIFY changed)
    // Whether this build can install the engine at all; when not, the reason in words.
    Q_PROPERTY(bool installableHere READ installableHere NOTIFY changed)
    Q_PROPERTY(QString unavailableText READ unavailableText NOTIFY changed)

public:
    struct Dependencies {
        std::function<bool()> isInstalled;
        std::function<QCoro::Task<void>()> install;
        // None: installable. The engine's runtime is released for some systems only.
        std::function<bool()> installableHere;
    };

    // Whether the engine's runtime is released for the system this runs on. Where it is
    // but no checksum of it is known yet, the engine itself refuses the install and the
    // sheet tells its reason.
    static bool engineRunsHere();

    ParakeetModelManagerController(Dependencies deps, L10nScope& l10n, QObject* parent = nullptr);
    ~ParakeetModelManagerController() override;

    // Over the process's engine; its progress reaches `onProgress`.
    static ParakeetModelManagerController* forService(ParakeetService& service, L10nScope& l10n, QObject* parent);

    static QString phaseLabel(const std::optional<ParakeetProgress>& progress, const L10n& l10n);
    // The bar's value: the fraction strictly between 0 and 1, else -1 (running).
    static double barValue(const std::optional<ParakeetProgress>& progress);

    bool installed() const { return installed_; }
    bool installing() const { return installing_; }
    double progressValue() const { return barValue(last_); }
    QString phaseText() const;
    QString errorText() const;
    QString buttonText() const;
    bool buttonEnabled() const;
    bool installableHere() const { return !deps_.installableHere || deps_.installableHere(); }
    QString unavailableText() const;

    void onProgress(const ParakeetProgress& progress);
    Q_INVOKABLE void refresh();
    Q_INVOKABLE void install();
    QCoro::Task<void> runInstall();
    Q_INVOKABLE void setShown(bool shown) { shown_ = shown; }

signals:
    void changed();

private:
    Dependencies deps_;
    L10nScope& l10n_;
    std::optional<ParakeetProgress> last_;
    bool installed_ = false;
    bool installing_ = false;
    // An install from an earlier opening still runs in the service.
    bool serviceBusy_ = false;
    // The failed install, worded in the language of the moment it is shown.
    std::exception_ptr error_;
    bool shown_ = true;
    LifeGuard guard_;
};

}  // namespace quillora
