/*
 * Serves one panel's rows from a turn list that it refers to but does not own. Rows equal turns
 * one to one; data() picks the wording by comparing the turn's side with the panel's, through the
 * two static helpers. Because the list is shared, each change to it must sit between the matching
 * begin and end calls.
 */
#include "features/translator/screens/translator_transcript_model.h"

#include "l10n/l10n.h"

namespace quillora {

TranslatorTranscriptModel::TranslatorTranscriptModel(TranslatorSide side, const QList<TranslatorTurn>& turns,
                                                     std::function<const L10n&()> texts, QObject* parent)
    : QAbstractListModel(parent), side_(side), turns_(turns), texts_(std::move(texts)) {}

int TranslatorTranscriptModel::rowCount(const QModelIndex& parent) const {
    // A flat list: a valid parent is a row, and rows have no children.
    return parent.isValid() ? 0 : int(turns_.size());
}

QString TranslatorTranscriptModel::textFor(const TranslatorTurn& turn, TranslatorSide panel, const L10n& t) {
    if (turn.error) return t.translatorNoSpeech();
    if (turn.side == panel) return turn.original;
    // Once partial text has arrived, it replaces the placeholder even though the turn is still
    // pending.
    if (turn.pending && turn.translated.trimmed().isEmpty()) return t.translatorTranslating();
    return turn.translated;
}

bool TranslatorTranscriptModel::isActive(const TranslatorTurn& turn, TranslatorSide panel, const L10n& t) {
    if (textFor(turn, panel, t).trimmed().isEmpty()) return false;
    // The placeholder is not blank, so the check above lets it through; this one holds it back. A
    // pending turn with "Hel" translated so far is already active.
    return !(turn.pending && turn.side != panel && turn.translated.trimmed().isEmpty());
}

QVariant TranslatorTranscriptModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= turns_.size()) return {};
    const TranslatorTurn& turn = turns_[index.row()];
    switch (role) {
    case TextRole: return textFor(turn, side_, texts_());
    case ActiveRole: return isActive(turn, side_, texts_());
    case OwnSideRole: return turn.side == side_;
    default: return {};
    }
}

QHash<int, QByteArray> TranslatorTranscriptModel::roleNames() const {
    return {{TextRole, "text"}, {ActiveRole, "active"}, {OwnSideRole, "ownSide"}};
}

}  // namespace quillora
