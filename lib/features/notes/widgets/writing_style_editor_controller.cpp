/*
 * Holds an editable copy of a style's fields and writes it back through the repository. Saving
 * trims and checks the fields, then updates the given style or creates a new one; deleting is open
 * only to an existing style that is not built in. Both run as coroutines that can outlive the
 * editor, so each takes a life token before its await and emits signals afterwards only while that
 * token holds.
 */
#include "features/notes/widgets/writing_style_editor_controller.h"

#include <exception>

#include "core/utils/exception_text.h"
#include "core/utils/logger.h"
#include "core/notes/repositories/writing_style_repository.h"
#include "l10n/l10n_delegate.h"
#include "core/failure_texts/shown_error_text.h"

namespace quillora {

WritingStyleEditorController::WritingStyleEditorController(WritingStyleRepository& styles,
                                                           std::optional<WritingStyle> style,
                                                           std::optional<QString> shownName, QObject* parent)
    : QObject(parent), styles_(styles), style_(std::move(style)) {
    if (style_) {
        // `shownName_` keeps the name as first displayed, so that saving can tell an untouched
        // name from an edited one.
        name_ = shownName.value_or(style_->name);
        shownName_ = name_;
        stylePrompt_ = style_->stylePrompt;
        contextText_ = style_->contextText.value_or(QString());
        outputLanguage_ = style_->outputLanguage.value_or(QString());
        icon_ = style_->icon;
    } else {
        // A new style starts with the first offered icon, so the list must not be empty and its
        // order matters.
        icon_ = icons().first();
    }
}

QStringList WritingStyleEditorController::icons() {
    return {QStringLiteral("✍️"), QStringLiteral("📧"), QStringLiteral("⚙️"), QStringLiteral("🎨"),
            QStringLiteral("📋"), QStringLiteral("📝"), QStringLiteral("🖊️"), QStringLiteral("📖"),
            QStringLiteral("💼"), QStringLiteral("🎭"), QStringLiteral("🔬"), QStringLiteral("📰"),
            QStringLiteral("💡"), QStringLiteral("🎯"), QStringLiteral("🗣️"), QStringLiteral("✨")};
}

QStringList WritingStyleEditorController::languages() {
    // The empty first entry is stored as no language at all; see the conversion in `saveAsync`.
    return {QString(), "en", "sk", "cs", "de", "fr", "es", "pt", "it", "hu", "pl", "ja", "zh", "ru", "uk"};
}

QCoro::Task<bool> WritingStyleEditorController::saveAsync() {
    const QString typed = name_.trimmed();
    // With "Formal" stored and "Formálny" shown, leaving the field alone saves "Formal", while
    // typing "Letters" saves "Letters". Both sides are trimmed, so stray spaces do not count as an
    // edit.
    const bool translated = style_ && shownName_ != style_->name;
    const QString name = translated && typed == shownName_.trimmed() ? style_->name : typed;
    const QString prompt = stylePrompt_.trimmed();
    // `saving_` also turns away a second save while the first is under way, which would otherwise
    // create a new style twice.
    if (name.isEmpty() || prompt.isEmpty() || saving_) co_return false;
    saving_ = true;
    emit changed();
    const LifeToken alive = guard_.token();
    const QString context = contextText_.trimmed();
    const std::optional<QString> contextOrNone = context.isEmpty() ? std::nullopt : std::optional<QString>(context);
    const std::optional<QString> language =
        outputLanguage_.isEmpty() ? std::nullopt : std::optional<QString>(outputLanguage_);
    std::exception_ptr failure;
    try {
        if (style_) {
            WritingStyleEdit edit;
            edit.name = name;
            edit.stylePrompt = prompt;
            edit.icon = icon_;
            edit.contextText = contextOrNone;
            edit.outputLanguage = language;
            // An emptied field is passed as no value together with its clear flag, so the edit
            // states outright that the old value is to go.
            edit.clearContextText = !contextOrNone;
            edit.clearOutputLanguage = !language;
            auto updating = styles_.updateStyle(style_->id, edit);
            co_await updating;
        } else {
            auto creating = styles_.createCustomStyle(name, prompt, icon_, contextOrNone, language);
            co_await creating;
        }
    } catch (...) {
        // Kept for later, since the life check must come before any member is touched or signal
        // emitted.
        failure = std::current_exception();
    }
    if (!alive) {
        // The editor has gone; what became of the style is only logged.
        if (failure) Logger::print(QStringLiteral("[WritingStyles] Saving a style: ") + exceptionText(failure));
        // The result still tells whether the write succeeded, even with no editor left to show it.
        co_return !failure;
    }
    // Reset before the outcome is announced, so that after a failure the fields are kept and
    // saving can be tried again.
    saving_ = false;
    emit changed();
    if (failure) {
        emit failed(failureText(failure, QStringLiteral("[WritingStyles] Saving a style")));
        co_return false;
    }
    emit saved();
    emit finished(true);
    co_return true;
}

QString WritingStyleEditorController::failureText(std::exception_ptr failure, const QString& what) const {
    // The texts are asked for at each failure, so the message follows the language in force at
    // that moment.
    return loggedErrorText(texts_ ? texts_() : lookupL10n(QStringLiteral("en")), failure, what);
}

QCoro::Task<bool> WritingStyleEditorController::deleteAsync() {
    // Also covers an editor without a style, so `style_` is set wherever it is dereferenced below.
    if (!canDelete()) co_return false;
    const LifeToken alive = guard_.token();
    // Said on the sheet like a failed save: a task started from a button has no caller
    // that would see the exception.
    try {
        auto deleting = styles_.deleteStyle(style_->id);
        co_await deleting;
    } catch (...) {
        if (alive) emit failed(failureText(std::current_exception(), QStringLiteral("[WritingStyles] Deleting a style")));
        co_return false;
    }
    if (alive) {
        emit deleted();
        emit finished(true);
    }
    co_return true;
}

}  // namespace quillora
