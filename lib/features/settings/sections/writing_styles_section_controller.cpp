/*
 * Lists the writing styles for the settings page, stores their order and builds editors for them.
 * Reading and reordering run as coroutines that turn a failure into `loadError_` text and announce
 * it through `loadingChanged`. Each takes a token from `guard_` at its start and ends early once
 * the token no longer holds. A move changes the list first and the store second, so a failed write
 * is followed by a fresh read.
 */
#include "features/settings/sections/writing_styles_section_controller.h"

#include <QPointer>

#include "core/notes/models/writing_style_texts.h"
#include "core/notes/repositories/writing_style_repository.h"
#include "features/notes/widgets/writing_style_editor_controller.h"
#include "l10n/l10n_delegate.h"
#include "l10n/l10n_scope.h"
#include "core/failure_texts/shown_error_text.h"

namespace quillora {

WritingStylesSectionController::WritingStylesSectionController(WritingStyleRepository& repository, L10nScope* l10n,
                                                               QObject* parent)
    : QObject(parent), repository_(repository), l10n_(l10n) {}

void WritingStylesSectionController::load() {
    // The task starts running at once and goes on after its handle is dropped, so nothing here
    // waits for it; failures are handled inside `loadStyles()`.
    auto running = loadStyles();
    Q_UNUSED(running);
}

QCoro::Task<void> WritingStylesSectionController::loadStyles() {
    const LifeToken alive = guard_.token();
    QList<WritingStyle> styles;
    QString error;
    try {
        auto reading = repository_.getStylesForPicker();
        styles = co_await reading;
    } catch (...) {
        error = loggedErrorText(l10n_ ? l10n_->current() : lookupL10n(QStringLiteral("en")), std::current_exception(),
                                QStringLiteral("[Settings] Reading the writing styles"));
    }
    if (!alive) co_return;
    // A failed read keeps what was listed and says why, instead of an endless spinner.
    if (error.isEmpty()) styles_.setStyles(styles);
    // Also clears the text of an earlier failure, since `error` is empty after a good read.
    loadError_ = error;
    // Nothing here sets this back to true, so later reloads leave the list on show.
    loading_ = false;
    emit loadingChanged();
}

void WritingStylesSectionController::editStyle(const QString& styleId) { emit editorRequested(styleId); }

void WritingStylesSectionController::createCustomStyle() { emit editorRequested(QString()); }

void WritingStylesSectionController::moveStyle(const QString& styleId, int delta) {
    if (!styles_.moveWithinGroup(styleId, delta)) return;
    auto storing = storeOrder();
    Q_UNUSED(storing);
}

QCoro::Task<void> WritingStylesSectionController::storeOrder() {
    const LifeToken alive = guard_.token();
    QString error;
    try {
        // Taken after the move, so the complete new order is written, not just the moved style.
        const QStringList ids = styles_.ids();
        co_await repository_.reorderStyles(ids);
    } catch (...) {
        error = loggedErrorText(l10n_ ? l10n_->current() : lookupL10n(QStringLiteral("en")), std::current_exception(),
                                QStringLiteral("[Settings] Reordering the writing styles"));
    }
    if (!alive || error.isEmpty()) co_return;
    // What is listed must be what is stored: read it back and say why.
    co_await loadStyles();
    if (!alive) co_return;
    // Must follow the reload: `loadStyles()` overwrites `loadError_` with its own outcome, which
    // would wipe the reason the reordering failed.
    loadError_ = error;
    emit loadingChanged();
}

void WritingStylesSectionController::editorFinished(bool changed) {
    if (changed) load();
}

QObject* WritingStylesSectionController::makeEditor(const QString& styleId) {
    std::optional<WritingStyle> style;
    if (!styleId.isEmpty()) {
        style = styles_.style(styleId);
        if (!style) return nullptr;  // gone since the list was read
    }
    // A built-in style is edited under the name the list shows for it.
    std::optional<QString> shownName;
    if (style) shownName = WritingStyleTexts::name(*style, l10n_ ? l10n_->current() : lookupL10n(QStringLiteral("en")));
    auto* editor = new WritingStyleEditorController(repository_, style, shownName, this);
    // The editor keeps `texts`, so the scope is held weakly: once it is destroyed, the texts fall
    // back to English.
    QPointer<L10nScope> l10n(l10n_);
    const auto texts = [l10n]() -> L10n { return l10n ? l10n->current() : lookupL10n(QStringLiteral("en")); };
    editor->setTexts(texts);
    // A saved or deleted style is a brief confirmation: the list below already shows it.
    constexpr int kConfirmationMs = 1000;
    connect(editor, &WritingStyleEditorController::saved, this,
            [this, texts] { emit message(texts().styleSaved(), QStringLiteral("success"), kConfirmationMs); });
    connect(editor, &WritingStyleEditorController::deleted, this,
            [this, texts] { emit message(texts().styleDeleted(), QStringLiteral("success"), kConfirmationMs); });
    connect(editor, &WritingStyleEditorController::failed, this,
            [this](const QString& text) { emit message(text, QStringLiteral("error")); });
    return editor;
}

}  // namespace quillora
