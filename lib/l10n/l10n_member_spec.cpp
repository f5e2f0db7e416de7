/*
 * Finds a parameter's position by name, scanning in declared order.
 */
#include "l10n/l10n_member_spec.h"

namespace quillora {

// Gives -1 for an unknown name, so test the result before indexing `params`. The first match wins.
int L10nMemberSpec::paramIndex(const QString& name) const {
    for (int i = 0; i < params.size(); ++i)
        if (params[i].name == name) return i;
    return -1;
}

}  // namespace quillora
