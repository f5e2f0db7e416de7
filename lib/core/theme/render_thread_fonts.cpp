#include "core/theme/render_thread_fonts.h"

#include <QFontMetricsF>
#include <QQuickWindow>
#include <QRunnable>

#include "core/theme/app_theme.h"
#include "core/theme/plain_font_files.h"

namespace quillora {

QList<QFont> RenderThreadFonts::themeFonts() {
    QList<QFont> fonts;
    // The scale's sizes, and the few fixed ones the home screen and its cards use. Emoji
    // are left out: only project badges draw them, and their font is large to open.
    for (const int size : {10, 11, AppTheme::fontCaption(), 13, AppTheme::fontBody(), AppTheme::fontHeading(), 18,
                           AppTheme::fontTitle(), 24}) {
        for (const QFont::Weight weight : {QFont::Normal, QFont::DemiBold}) {
            QFont font;
            font.setPixelSize(size);
            font.setWeight(weight);
            fonts << font;
        }
    }
    QFont italic;
    italic.setPixelSize(AppTheme::fontBody());
    italic.setItalic(true);
    fonts << italic;
    for (const int size : {12, 14, 16, 18, AppTheme::iconSizeDense(), AppTheme::iconSize(), 32, 64}) {
        QFont icon(AppTheme::iconFont());
        icon.setPixelSize(size);
        fonts << icon;
    }
    return fonts;
}

void RenderThreadFonts::warmUp(QQuickWindow* window, std::function<void()> done) {
    if (!window) return;
    // The job may be the process's first use of fonts, and Qt reads fontconfig's list once.
    PlainFontFiles::preferOverWebCopiesOnce();
    // The fonts are made here, on the GUI thread; only their engines load over there.
    QRunnable* job = QRunnable::create([fonts = themeFonts(), done = std::move(done)] {
        for (const QFont& font : fonts) (void)QFontMetricsF(font).height();
        if (done) done();
    });
    window->scheduleRenderJob(job, QQuickWindow::BeforeSynchronizingStage);
    window->update();
}

}  // namespace quillora
