#pragma once

#include "core/utils/life_guard.h"
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <qcoro/qcorotask.h>

namespace quillora {

class L10n;
class SnackbarQueue;

// One shown synthesis: the project's icon and name, the text, and what saving it as a
// note does (the caller's action). The sheet closes after a save that finished; a save
// that failed says so and leaves the sheet open with its text.
class SynthesisResultSheetController : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString text READ text CONSTANT)
    // The text as rich text with a line height of 1.5 (plain text has no line height).
    Q_PROPERTY(QString textHtml READ textHtml CONSTANT)
    Q_PROPERTY(QString projectIcon READ projectIcon CONSTANT)
    Q_PROPERTY(QString projectName READ projectName CONSTANT)
    Q_PROPERTY(bool isSaving READ isSaving NOTIFY savingChanged)

public:
    struct Dependencies {
        // Stores the synthesis as a note; throws when that fails.
        std::function<QCoro::Task<void>()> saveAsNote;
        std::function<void(const QString&)> copyText;
        SnackbarQueue* snackbars = nullptr;
        std::function<const L10n&()> texts;
    };

    static constexpr int savedMessageMs = 2000;
    static constexpr int copiedMessageMs = 1000;

    SynthesisResultSheetController(Dependencies dependencies, QString projectIcon, QString projectName, QString text,
                                   QObject* parent = nullptr);
    ~SynthesisResultSheetController() override;

    QString text() const { return text_; }
    QString textHtml() const;
    QString projectIcon() const { return projectIcon_; }
    QString projectName() const { return projectName_; }
    bool isSaving() const { return isSaving_; }

    Q_INVOKABLE void saveAsNote();
    QCoro::Task<bool> save();
    Q_INVOKABLE void copy();
    // The sheet went away (closed by any means): a save still running confirms nothing.
    Q_INVOKABLE void sheetClosed() { shown_ = false; }

signals:
    void closeRequested();
    void savingChanged();

private:
    Dependencies deps_;
    QString projectIcon_;
    QString projectName_;
    QString text_;
    bool isSaving_ = false;
    bool shown_ = true;
    LifeGuard guard_;
};

}  // namespace quillora
