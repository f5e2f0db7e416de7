#pragma once

#include <QAbstractListModel>
#include <QList>

#include "features/settings/widgets/api_key_provider.h"

namespace quillora {

class L10nScope;
class SettingsController;
struct SettingsState;

// The six key fields of the API-keys group, in their order, over the settings state.
// A stored key never reaches a field: an untouched stored key shows as a masked hint,
// the field holds only what the user types, and the clear button marks a stored key
// for deletion on save.
class ApiKeyFieldListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role {
        IdRole = Qt::UserRole + 1,
        LabelRole,
        SubtitleRole,
        HintRole,   // the placeholder: the masked stored key, else the key prefix and "..."
        ShownRole,  // typed text in clear
        StoredRole,
        PendingDeleteRole,
        CanClearRole,
        EditedRole,
    };

    ApiKeyFieldListModel(SettingsController& settings, L10nScope& l10n, QObject* parent = nullptr);

    // What the field of `service` holds: the edited key while it differs from the saved one.
    static QString fieldText(const SettingsState& state, ApiKeyService service);
    static QString editedKey(const SettingsState& state, ApiKeyService service);
    static QString savedKey(const SettingsState& state, ApiKeyService service);
    static bool shown(const SettingsState& state, ApiKeyService service);

    // The user typed `text`: an emptied field keeps the stored key unless it was cleared.
    void edit(ApiKeyService service, const QString& text);
    // The clear button: a stored key is deleted on save.
    void clear(ApiKeyService service);
    // A key handed over by the key wizard: an edit like a typed one.
    void put(ApiKeyService service, const QString& key);
    void toggleShown(ApiKeyService service);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    void setEdited(ApiKeyService service, const QString& key);
    void onStateChanged();
    QList<QVariantList> snapshot() const;

    SettingsController& settings_;
    L10nScope& l10n_;
    QList<QVariantList> rows_;  // each row's roles as last published
};

}  // namespace quillora
