#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>

#include "features/settings/sections/model_id_editor_controller.h"

namespace quillora {

class L10nScope;
class SettingsController;

// The three selectors of the AI assistant group: the provider with its main model, the
// strong model and the rewrite model. They show the settings state and store through
// the settings controller; each editor sheet is a ModelIdEditorController.
class LlmModelSelectorsController : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool configured READ configured NOTIFY changed)
    Q_PROPERTY(QString providerId READ providerId NOTIFY changed)
    Q_PROPERTY(QString providerLabel READ providerLabel NOTIFY changed)
    Q_PROPERTY(QString providerEmoji READ providerEmoji NOTIFY changed)
    Q_PROPERTY(QString mainModel READ mainModel NOTIFY changed)
    // The picker's rows: id, label, emoji, current.
    Q_PROPERTY(QVariantList providers READ providers NOTIFY changed)
    Q_PROPERTY(bool strongVisible READ anyKey NOTIFY changed)
    Q_PROPERTY(QString strongModel READ strongModel NOTIFY changed)
    Q_PROPERTY(bool rewriteVisible READ anyKey NOTIFY changed)
    // Empty when no rewrite model of its own is set.
    Q_PROPERTY(QString rewriteModel READ rewriteModel NOTIFY changed)

public:
    LlmModelSelectorsController(SettingsController& settings, ModelIdEditorController::Discover discover,
                                L10nScope& l10n, QObject* parent = nullptr);

    bool configured() const;
    QString providerId() const;
    QString providerLabel() const;
    QString providerEmoji() const;
    QString mainModel() const;
    QVariantList providers() const;
    bool anyKey() const;
    // The provider the strong and rewrite selectors work from.
    QString sectionProviderId() const;
    QString strongModel() const;
    QString rewriteModel() const;

    // Stores the provider and resets the main model to its default, both at once.
    Q_INVOKABLE void pickProvider(const QString& id);
    // "main", "strong" or "rewrite": opens that editor (editorOpened).
    Q_INVOKABLE void openEditor(const QString& kind);

    // The editor of `kind`, parented to this controller; it lives until the next one is made.
    ModelIdEditorController* makeEditor(ModelIdEditorController::Kind kind);

signals:
    void changed();
    void editorOpened(QObject* editor);

private:
    std::optional<LlmProviderEntry> effective() const;

    SettingsController& settings_;
    ModelIdEditorController::Discover discover_;
    L10nScope& l10n_;
    QPointer<ModelIdEditorController> lastEditor_;
};

}  // namespace quillora
