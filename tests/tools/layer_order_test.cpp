// The layers include only downward; the table of what may include what is LayerTable::tree().
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <iostream>

#include "include_layer_scan.h"
#include "layer_table.h"

namespace quillora::test {
namespace {

// Scans the real source tree. The counts per pair are printed even when the test passes, the
// findings only when it fails.
TEST(LayerOrder, NoIncludeGoesUpward) {
    const auto result = IncludeLayerScan::run(QStringLiteral(QUILLORA_SOURCE_DIR), LayerTable::tree());
    int upward = 0;
    for (auto it = result.upwardPairs.cbegin(); it != result.upwardPairs.cend(); ++it) {
        std::cout << it.value() << "\t" << it.key().toStdString() << "\n";
        upward += it.value();
    }
    std::cout << upward << " upward include edges of " << result.edges << " in " << result.files << " files\n";
    // A wrong source folder would yield no files, hence no findings, and the check below would
    // pass on nothing. The minimum of 900 files rules that out.
    EXPECT_GT(result.files, 900) << "the sources were not found under " QUILLORA_SOURCE_DIR;
    EXPECT_TRUE(result.findings.isEmpty()) << result.findings.size() << " findings:\n"
                                           << result.findings.join('\n').toStdString();
}

// A pair the table allows beyond the order is one some include still needs: once the last
// such include has gone, the pair goes from the table too.
TEST(LayerOrder, EveryExceptionOfTheTableIsUsed) {
    // Works backwards from the table: each exception must match at least one pair of layers found
    // in the sources, or the test names it as unused.
    const LayerTable& table = LayerTable::tree();
    const auto result = IncludeLayerScan::run(QStringLiteral(QUILLORA_SOURCE_DIR), table);
    for (const LayerTable::Pair& pair : table.exceptions()) {
        // These are the pairs of different layers with at least one include, allowed or not. The
        // forbidden ones alone would not do, since an include covered by an exception is not among
        // them.
        const auto edges = result.pairs.keys();
        const bool used = std::any_of(edges.begin(), edges.end(),
                                      [&](const auto& edge) { return table.matches(pair, edge.first, edge.second); });
        EXPECT_TRUE(used) << pair.from.toStdString() << " -> " << pair.to.toStdString() << " is used by no include";
    }
}

// Writes one file below `root`, making its folders first. The file is flushed and closed when
// QFile goes out of scope, so a scan started afterwards reads the whole text. A failed ASSERT
// leaves only this helper, not the test that called it.
void plant(const QDir& root, const QString& path, const QByteArray& text) {
    ASSERT_TRUE(root.mkpath(QFileInfo(path).path()));
    QFile file(root.filePath(path));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
}

// A small tree with one planted include per case: what the scan reports of it.
TEST(IncludeLayerScan, ReportsOnlyTheEdgesTheTableDoesNotAllow) {
    // One planted file and the exact findings expected of it; an empty `found` means that the scan
    // must stay silent.
    struct Case {
        const char* name;
        const char* file;
        const char* text;
        QStringList found;
    };
    // Expected lines give the place, both layers and the resolved path. Line numbers start at 1:
    // in the second case a comment takes the first line, so the include is reported at 2. The
    // silent cases cover allowed edges, headers that resolve to no file of the tree, and an
    // include that is commented out.
    const Case cases[] = {
        {"upward", "lib/core/utils/clock.cpp", "#include \"core/services/sync/sync.h\"\n",
         {"lib/core/utils/clock.cpp:1: core/utils includes core/services (lib/core/services/sync/sync.h)"}},
        {"upward beside the file", "lib/core/services/sync/push.cpp", "// a\n#include \"../../widgets/card.h\"\n",
         {"lib/core/services/sync/push.cpp:2: core/services includes core/widgets (lib/core/widgets/card.h)"}},
        {"one screen into another", "lib/features/home/list.cpp", "#include \"features/tasks/tasks.h\"\n",
         {"lib/features/home/list.cpp:1: features/home includes features/tasks (lib/features/tasks/tasks.h)"}},
        {"the runner into the services", "runner/host.cpp", "#include \"core/services/sync/sync.h\"\n",
         {"runner/host.cpp:1: runner includes core/services (lib/core/services/sync/sync.h)"}},
        {"downward", "lib/core/services/sync/push.cpp", "#include \"core/utils/log.h\"\n", {}},
        {"downward from a screen", "lib/features/home/list.cpp", "#include \"features/notes/card.h\"\n", {}},
        {"inside a layer", "lib/core/services/sync/push.cpp", "#include \"sync.h\"\n", {}},
        {"between the services' areas", "lib/core/services/sync/push.cpp", "#include \"core/services/llm/llm.h\"\n",
         {}},
        {"the runner beside itself", "runner/host.cpp", "#include \"channel.h\"\n", {}},
        {"a named exception", "runner/host.cpp", "#include \"core/utils/log.h\"\n", {}},
        {"Qt and system headers", "lib/core/utils/clock.cpp",
         "#include <QString>\n#include \"QtCore/qstring.h\"\n#include \"l10n/generated_members.h\"\n", {}},
        {"an include in a comment", "lib/core/utils/clock.cpp", "// #include \"core/services/sync/sync.h\"\n", {}},
        {"a file in no layer", "lib/elsewhere/stray.cpp", "\n", {"lib/elsewhere/stray.cpp: in no layer"}},
    };
    // Each case gets a new temporary tree, so a file planted for one case cannot add findings to
    // the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QDir root(dir.path());
        // The include targets have to exist on disk. Without them resolve() would find nothing, no
        // edge would be counted, and the cases that expect silence would pass without testing the
        // table.
        for (const char* present : {"lib/core/services/sync/sync.h", "lib/core/services/llm/llm.h",
                                    "lib/core/widgets/card.h", "lib/core/utils/log.h", "lib/features/tasks/tasks.h",
                                    "lib/features/notes/card.h", "runner/channel.h"}) {
            plant(root, QString::fromUtf8(present), "#pragma once\n");
        }
        // Planted beside the targets, which hold no includes of their own, so every finding comes
        // from this file.
        plant(root, QString::fromUtf8(c.file), c.text);
        // Uses the real table, so a change to its layers or exceptions can alter what these cases
        // should expect.
        const auto result = IncludeLayerScan::run(dir.path(), LayerTable::tree());
        EXPECT_EQ(result.findings.join('\n').toStdString(), c.found.join('\n').toStdString());
        // A forbidden include adds one pair here, while a file in no layer is a finding without a
        // pair. So "upward" expects 1, but "a file in no layer" expects 0 although it has one
        // finding too.
        EXPECT_EQ(result.upwardPairs.size(), c.found.size() == 1 && !c.found.first().endsWith("in no layer") ? 1 : 0);
    }
}

}  // namespace
}  // namespace quillora::test
