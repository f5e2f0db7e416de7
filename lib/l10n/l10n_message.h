#pragma once

#include <QHash>
#include <QString>

namespace quillora {

// One language's text of a catalogue member: a single wording, or one wording per
// plural category (then `text` holds the "other" form).
struct L10nMessage {
    QString text;
    QHash<QString, QString> forms;

    bool hasForms() const { return !forms.isEmpty(); }
    // The wording for `category`; the "other" form where the message gives none for it.
    const QString& form(const QString& category) const;
};

}  // namespace quillora
