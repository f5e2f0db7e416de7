/*
 * Picks a plural wording by hash lookup and returns it by reference.
 */
#include "l10n/l10n_message.h"

namespace quillora {

const QString& L10nMessage::form(const QString& category) const {
    auto found = forms.constFind(category);
    return found != forms.constEnd() ? found.value() : text;
}

}  // namespace quillora
