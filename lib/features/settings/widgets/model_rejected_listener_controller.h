#pragma once

#include <QDateTime>
#include <QMap>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>

#include "core/services/llm/model_rejection.h"

namespace quillora {

class ModelRejectionNotifier;

// Turns the language-model client's rejections into one sheet at a time, at most one per
// rejected model in 30 minutes; events that arrive meanwhile are dropped, not queued. The
// sheet names the rejected model and, when the client answered with another, that one,
// and leads to the model settings. The sheet opens at once over whatever page is on top;
// while there is none to show it over, rejections are dropped too.
class ModelRejectedListenerController : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool shown READ isShown WRITE setShown NOTIFY shownChanged)
    Q_PROPERTY(bool sheetOpen READ isSheetOpen NOTIFY sheetChanged)
    Q_PROPERTY(QString providerName READ providerName NOTIFY sheetChanged)
    Q_PROPERTY(QString rejectedModelId READ rejectedModelId NOTIFY sheetChanged)
    Q_PROPERTY(QString replacementModelId READ replacementModelId NOTIFY sheetChanged)
    Q_PROPERTY(bool hasReplacement READ hasReplacement NOTIFY sheetChanged)
    Q_PROPERTY(QString providerMessage READ providerMessage NOTIFY sheetChanged)
public:
    using Clock = std::function<QDateTime()>;
    static constexpr qint64 gateSeconds = 30 * 60;

    // Without a notifier it follows the process-wide stream of the language-model client.
    explicit ModelRejectedListenerController(ModelRejectionNotifier* notifier = nullptr, Clock clock = {},
                                             QObject* parent = nullptr);

    // Whether the listener's view is on screen with a page to show the sheet over; events
    // are dropped while it is not.
    bool isShown() const { return shown_; }
    void setShown(bool shown);

    bool isSheetOpen() const { return current_.has_value(); }
    QString providerName() const;
    QString rejectedModelId() const { return current_ ? current_->rejectedModelId : QString(); }
    QString replacementModelId() const { return current_ ? current_->replacementModelId.value_or(QString()) : QString(); }
    bool hasReplacement() const { return current_ && current_->replacementModelId.has_value(); }
    QString providerMessage() const { return current_ ? current_->message : QString(); }

    // "Anthropic", "OpenAI", "Google Gemini", "Groq".
    static QString displayName(LLMProvider provider);

    void handle(const ModelRejection& rejection);
    // The sheet was closed, whichever way.
    Q_INVOKABLE void sheetClosed();
    // Closes the sheet and asks for the settings, opened at the language-model section.
    Q_INVOKABLE void chooseModel();

signals:
    void shownChanged();
    void sheetChanged();
    // The settings screen should open at `section` ("llm").
    void openSettingsRequested(const QString& section);

private:
    QDateTime now() const { return clock_ ? clock_() : QDateTime::currentDateTime(); }

    Clock clock_;
    bool shown_ = true;
    std::optional<ModelRejection> current_;  // the open sheet's event
    QMap<QString, QDateTime> lastShown_;
};

}  // namespace quillora
