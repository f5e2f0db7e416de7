#include "core/theme/plain_font_files.h"

#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>

using quillora::PlainFontFiles;

namespace {

const QString kFonts = QStringLiteral("/usr/share/fonts/truetype/dejavu/");

// A private fontconfig set up as the current one for the test, the process's own back
// after it. Its folder holds one face as a plain file and a web copy, and a second face
// as a web copy alone (the extension is all that tells a web copy here; fontconfig reads
// each file by its content).
class PlainFontFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        for (const auto& [from, to] : {std::pair{"DejaVuSans.ttf", "twin.ttf"}, std::pair{"DejaVuSans.ttf", "twin.woff2"},
                                       std::pair{"DejaVuSans-Bold.ttf", "alone.woff"}})
            ASSERT_TRUE(QFile::copy(kFonts + from, dir.filePath(to))) << from;
        const QString conf = dir.filePath(QStringLiteral("fonts.conf"));
        QFile file(conf);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("<?xml version=\"1.0\"?><fontconfig><dir>" + dir.path().toUtf8() + "</dir><cachedir>" +
                   dir.filePath(QStringLiteral("cache")).toUtf8() + "</cachedir></fontconfig>");
        file.close();
        previous = FcConfigReference(nullptr);
        FcConfig* config = FcConfigCreate();
        ASSERT_TRUE(FcConfigParseAndLoad(config, reinterpret_cast<const FcChar8*>(conf.toUtf8().constData()), FcTrue));
        ASSERT_TRUE(FcConfigBuildFonts(config));
        ASSERT_TRUE(FcConfigSetCurrent(config));
        FcConfigDestroy(config);  // the current config holds its own reference
    }
    void TearDown() override {
        if (!previous) return;
        FcConfigSetCurrent(previous);
        FcConfigDestroy(previous);
    }

    // The file names of the fonts the current config lists.
    static QSet<QString> listedFiles() {
        QSet<QString> files;
        FcPattern* all = FcPatternCreate();
        FcObjectSet* objects = FcObjectSetBuild(FC_FILE, nullptr);
        FcFontSet* fonts = FcFontList(nullptr, all, objects);
        for (int i = 0; fonts && i < fonts->nfont; ++i) {
            FcChar8* file = nullptr;
            if (FcPatternGetString(fonts->fonts[i], FC_FILE, 0, &file) == FcResultMatch)
                files.insert(QFileInfo(QString::fromUtf8(reinterpret_cast<const char*>(file))).fileName());
        }
        if (fonts) FcFontSetDestroy(fonts);
        FcObjectSetDestroy(objects);
        FcPatternDestroy(all);
        return files;
    }

    QTemporaryDir dir;
    FcConfig* previous = nullptr;
};

TEST_F(PlainFontFilesTest, AWebCopyGoesOnlyWhereAPlainFileHasTheSameFace) {
    ASSERT_EQ(listedFiles(), (QSet<QString>{"twin.ttf", "twin.woff2", "alone.woff"}));

    EXPECT_EQ(PlainFontFiles::preferOverWebCopies(), 1);
    EXPECT_EQ(listedFiles(), (QSet<QString>{"twin.ttf", "alone.woff"}));

    // Once set aside, nothing is left to set aside.
    EXPECT_EQ(PlainFontFiles::preferOverWebCopies(), 0);
    EXPECT_EQ(listedFiles(), (QSet<QString>{"twin.ttf", "alone.woff"}));
}

}  // namespace
