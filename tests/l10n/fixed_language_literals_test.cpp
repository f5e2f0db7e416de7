// No interface text is written into the code in one language: a string literal with Slovak
// text in lib/ is a finding, named by file and line, unless it belongs to a log line, a
// prompt for the models, the words the due-date reader understands or the languages' names.
#include <gtest/gtest.h>

#include "fixed_language_scan.h"
#include "support/library_source_scan.h"

namespace quillora::test {
namespace {

TEST(FixedLanguageLiterals, NoneLeftInTheLibrary) {
    const auto [findings, files] =
        LibrarySourceScan::run({"*.cpp", "*.h", "*.qml", "*.js"}, &FixedLanguageScan::findings);
    EXPECT_GT(files, 500) << "the sources were not found under " << LibrarySourceScan::root().toStdString();
    EXPECT_TRUE(findings.isEmpty()) << findings.size() << " literals with Slovak text:\n"
                                    << findings.join('\n').toStdString();
}

// The scanner itself, on small sources made to show each case.
TEST(FixedLanguageScan, NamesTheFileAndLineOfAShownText) {
    const QString source = QStringLiteral(
        "QString a() {\n"
        "    return QStringLiteral(\"Hello\");\n"
        "}\n"
        "void b() {\n"
        "    throw MergeException(\n"
        "        QString::fromUtf8(\"Žiadne poznámky na zlúčenie\"));\n"
        "}\n");
    EXPECT_EQ(FixedLanguageScan::findings("core/x.cpp", source),
              QStringList{"core/x.cpp:6: \"Žiadne poznámky na zlúčenie\""});
}

TEST(FixedLanguageScan, KeepsLogLinesCommentsAndTheNamedFiles) {
    const QString logged = QStringLiteral(
        "void f() {\n"
        "    // Chyba: a comment in Slovak is no text anyone sees\n"
        "    /* Súhrn */\n"
        "    Logger::print(QStringLiteral(\"[APP] Spúšťam\") +\n"
        "                  QStringLiteral(\" služby\"));\n"
        "    kLog.debug(QString::fromUtf8(\" Zlučujem %1 poznámok\").arg(n));\n"
        "    qDebug().noquote() << QStringLiteral(\"Chyba pri mazaní\");\n"
        "    log().warning(QStringLiteral(\"Chyba %1\").arg(e));\n"
        "}\n");
    EXPECT_TRUE(FixedLanguageScan::findings("core/y.cpp", logged).isEmpty())
        << FixedLanguageScan::findings("core/y.cpp", logged).join('\n').toStdString();
    const QString words = QStringLiteral("const auto m = {{\"január\", 1}};\n");
    EXPECT_TRUE(FixedLanguageScan::findings("core/services/llm/due_date_parser.cpp", words).isEmpty());
    EXPECT_EQ(FixedLanguageScan::findings("core/services/llm/other.cpp", words).size(), 1);
    // A log call ends with its statement: the next statement's text is a finding again.
    const QString after = QStringLiteral("log(QStringLiteral(\"ok\")); emit message(QStringLiteral(\"Zavrieť\"));\n");
    EXPECT_EQ(FixedLanguageScan::findings("a.cpp", after), QStringList{"a.cpp:1: \"Zavrieť\""});
}

TEST(FixedLanguageScan, ReadsQmlStringsRawLiteralsAndWordsWithoutDiacritics) {
    const QString qml = QStringLiteral(
        "Label {\n"
        "    text: 'Vymazať'\n"
        "    // text: \"Stiahnuť\"\n"
        "    toolTip: \"Whisper offline modely\"\n"
        "}\n");
    EXPECT_EQ(FixedLanguageScan::findings("a.qml", qml),
              (QStringList{"a.qml:2: \"Vymazať\"", "a.qml:4: \"Whisper offline modely\""}));
    const QString raw = QStringLiteral("auto s = R\"(line\nDátum: \")\";\nauto t = 'x';\n");
    EXPECT_EQ(FixedLanguageScan::findings("b.cpp", raw), QStringList{"b.cpp:1: \"line\nDátum: \"\""});
    for (const char* text : {"Chyba siete. Skontrolujte pripojenie.", "Dnes", "celkovo"})
        EXPECT_TRUE(FixedLanguageScan::isSlovak(QString::fromUtf8(text))) << text;
    for (const char* text : {"Größe", "Inbox", "Error: network", "chybaX"})
        EXPECT_FALSE(FixedLanguageScan::isSlovak(QString::fromUtf8(text))) << text;
}

}  // namespace
}  // namespace quillora::test
