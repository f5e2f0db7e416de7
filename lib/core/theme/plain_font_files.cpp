#include "core/theme/plain_font_files.h"

#include <QtGlobal>

#ifdef Q_OS_LINUX
#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>
#include <fontconfig/fontconfig.h>
#endif

namespace quillora {

#ifdef Q_OS_LINUX
namespace {
bool isWebCopy(const QString& path) {
    return path.endsWith(QLatin1String(".woff"), Qt::CaseInsensitive) ||
           path.endsWith(QLatin1String(".woff2"), Qt::CaseInsensitive);
}

QString text(FcPattern* font, const char* object) {
    FcChar8* value = nullptr;
    if (FcPatternGetString(font, object, 0, &value) != FcResultMatch || !value) return {};
    return QString::fromUtf8(reinterpret_cast<const char*>(value));
}
}  // namespace
#endif

int PlainFontFiles::preferOverWebCopies() {
#ifdef Q_OS_LINUX
    FcConfig* config = FcConfigGetCurrent();
    if (!config) return 0;
    FcPattern* all = FcPatternCreate();
    FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, FC_STYLE, FC_FILE, nullptr);
    FcFontSet* fonts = FcFontList(config, all, objects);
    FcObjectSetDestroy(objects);
    FcPatternDestroy(all);
    if (!fonts) return 0;

    // A face is its family and style; a web copy goes only when a plain file has that face.
    QSet<QString> plainFaces;
    QList<QPair<QString, QString>> webCopies;  // face, file
    for (int i = 0; i < fonts->nfont; ++i) {
        const QString file = text(fonts->fonts[i], FC_FILE);
        const QString face = text(fonts->fonts[i], FC_FAMILY) + QLatin1Char('\n') + text(fonts->fonts[i], FC_STYLE);
        if (file.isEmpty()) continue;
        if (isWebCopy(file)) webCopies.append({face, file});
        else plainFaces.insert(face);
    }
    FcFontSetDestroy(fonts);

    QByteArray rules;
    int rejected = 0;
    for (const auto& [face, file] : webCopies) {
        // A glob's wildcards in the path itself would match other files too.
        if (!plainFaces.contains(face) || file.contains(QLatin1Char('*')) || file.contains(QLatin1Char('?'))) continue;
        rules += "<glob>" + file.toHtmlEscaped().toUtf8() + "</glob>";
        ++rejected;
    }
    if (rejected == 0) return 0;
    const QByteArray document = "<?xml version=\"1.0\"?><fontconfig><selectfont><rejectfont>" + rules +
                                "</rejectfont></selectfont></fontconfig>";
    if (!FcConfigParseAndLoadFromMemory(config, reinterpret_cast<const FcChar8*>(document.constData()), FcTrue))
        return 0;
    // The rules act when the font list is built, so it is built again, from the caches.
    return FcConfigBuildFonts(config) ? rejected : 0;
#else
    return 0;
#endif
}

void PlainFontFiles::preferOverWebCopiesOnce() {
    static const int rejected = preferOverWebCopies();
    Q_UNUSED(rejected);
}

}  // namespace quillora
