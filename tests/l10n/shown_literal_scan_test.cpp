// No text a person reads is written into a screen in English: a QML string literal given to a
// property that shows text is a finding, named by file and line, unless it is a catalogue
// key, a value the binding compares with, or a name that reads the same in every language.
#include <gtest/gtest.h>

#include "shown_literal_scan.h"
#include "support/library_source_scan.h"

namespace quillora::test {
namespace {

TEST(ShownLiterals, NoneLeftInTheScreens) {
    const auto [findings, files] = LibrarySourceScan::run({"*.qml"}, &ShownLiteralScan::findings);
    EXPECT_GT(files, 100) << "the screens were not found under " << LibrarySourceScan::root().toStdString();
    EXPECT_TRUE(findings.isEmpty()) << findings.size() << " shown texts not from the catalogue:\n"
                                    << findings.join('\n').toStdString();
}

// The scanner on one-line sources: which literal is a shown text and which is not.
TEST(ShownLiteralScan, TellsShownTextsFromKeysIdsAndComparedValues) {
    struct Case {
        const char* source;
        QStringList found;
    };
    const Case cases[] = {
        {"Label { text: \"Choose model\" }", {"a.qml:1: \"Choose model\""}},
        {"TextField { placeholderText: 'e.g. Fast' }", {"a.qml:1: \"e.g. Fast\""}},
        {"Button { ToolTip.text: \"Close\"; Accessible.name: \"close\" }",
         {"a.qml:1: \"Close\"", "a.qml:1: \"close\""}},
        {"Button { text: on ? l10n.t.stop : \"Play\" }", {"a.qml:1: \"Play\""}},
        {"Label {\n    text: busy\n        ? \"Wait\"\n        : l10n.t.ready\n}", {"a.qml:3: \"Wait\""}},
        {"DropDown { model: [{value: \"auto\", label: \"Auto\"}] }", {"a.qml:1: \"Auto\""}},
        {"Label { text: count + \" items\" }", {"a.qml:1: \" items\""}},
        // Not shown texts.
        {"Label { text: l10n.tr(\"selectedNotes\", [n]) }", {}},
        {"Label { text: l10n.t[\"delete\"] }", {}},
        {"Label { title: mode === \"edit\" ? l10n.t.editTask : l10n.t.createTask }", {}},
        {"Icon { name: playing ? \"pause\" : \"play_arrow\" }", {}},
        {"Item { objectName: \"noteCard\"; text: \" · \" }", {}},
        {"Label { text: \"Quillora\" }", {}},
        {"Label { text: \"\\u2715\" }", {}},
        {"// text: \"Old\"\nLabel { text: l10n.t.name }", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ShownLiteralScan::findings("a.qml", QString::fromUtf8(c.source)), c.found) << c.source;
}

}  // namespace
}  // namespace quillora::test
