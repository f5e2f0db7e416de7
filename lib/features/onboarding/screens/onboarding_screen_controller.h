#pragma once

#include <QObject>
#include <QString>
#include <qcoro/qcorotask.h>

namespace quillora {

class OnboardingDiagnostics;
class OnboardingService;

// The state behind the first-run page until its full set of pages exists: finishing or
// skipping stores the matching flag (watched by the diagnostics) and then asks the root
// view, through `finished`, to show the home screen. A flag that cannot be stored does not
// keep the user on the page: the pages then simply come back on the next start.
class OnboardingScreenController : public QObject {
    Q_OBJECT
    Q_PROPERTY(int pageIndex READ pageIndex NOTIFY pageIndexChanged)
    Q_PROPERTY(bool busy READ isBusy NOTIFY busyChanged)
public:
    OnboardingScreenController(OnboardingService& service, OnboardingDiagnostics& diagnostics,
                               QObject* parent = nullptr);

    int pageIndex() const { return pageIndex_; }
    bool isBusy() const { return busy_; }

    Q_INVOKABLE void complete();
    Q_INVOKABLE void skip();

    QCoro::Task<void> completeAsync();
    QCoro::Task<void> skipAsync();

signals:
    void pageIndexChanged();
    void busyChanged();
    // The user has finished or skipped the pages.
    void finished();

private:
    QCoro::Task<void> finish(bool completed);
    void setBusy(bool busy);

    OnboardingService& service_;
    OnboardingDiagnostics& diagnostics_;
    int pageIndex_ = 0;
    bool busy_ = false;
};

}  // namespace quillora
