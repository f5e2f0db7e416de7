#include "features/settings/sections/writing_styles_section_controller.h"

#include <QPointer>

#include "core/utils/exception_text.h"
#include "features/notes/services/writing_style_repository.h"
#include "features/notes/widgets/writing_style_editor_controller.h"

namespace quillora {

WritingStylesSectionController::WritingStylesSectionController(WritingStyleRepository& repository, QObject* parent)
    : QObject(parent), repository_(repository) {}

void WritingStylesSectionController::load() {
    auto running = loadStyles();
    Q_UNUSED(running);
}

QCoro::Task<void> WritingStylesSectionController::loadStyles() {
    QPointer<WritingStylesSectionController> self(this);
    QList<WritingStyle> styles;
    QString error;
    try {
        auto reading = repository_.getStylesForPicker();
        styles = co_await reading;
    } catch (...) {
        error = exceptionText(std::current_exception());
    }
    if (!self) co_return;
    // A failed read keeps what was listed and says why, instead of an endless spinner.
    if (error.isEmpty()) styles_.setStyles(styles);
    loadError_ = error;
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
    QPointer<WritingStylesSectionController> self(this);
    QString error;
    try {
        const QStringList ids = styles_.ids();
        co_await repository_.reorderStyles(ids);
    } catch (...) {
        error = exceptionText(std::current_exception());
    }
    if (!self || error.isEmpty()) co_return;
    // What is listed must be what is stored: read it back and say why.
    co_await loadStyles();
    if (!self) co_return;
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
    return new WritingStyleEditorController(repository_, style, this);
}

}  // namespace quillora
