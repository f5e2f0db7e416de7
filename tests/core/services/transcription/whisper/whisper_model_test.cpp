/*
 * Pins down how `WhisperModels` turns a stored setting into a `WhisperModel`, and a model into a
 * name, a file id, a local path, a download address and a size. Everything goes through static
 * calls on plain values, so the tests share no state and can run in any order. The last loop joins
 * both directions: the name given for a model must resolve back to that model.
 */
#include "core/services/transcription/whisper/whisper_model.h"

#include <gtest/gtest.h>

namespace quillora::test {
namespace {

// A stored value may be an enum name ("largeV2") or a file id ("large-v2"), with blanks around it
// ignored. Matching is case-sensitive, so "large" gives largeV3 but "LARGE" falls back to base, as
// blank and unknown values do.
TEST(WhisperModel, ResolvesStoredSettings) {
    const struct {
        const char* stored;
        WhisperModel expected;
    } cases[] = {
        {"large", WhisperModel::largeV3},
        {"  large \t", WhisperModel::largeV3},
        {"large-v3-turbo-q5_0", WhisperModel::largeV3TurboQ5},
        {"largeV2", WhisperModel::largeV2},
        {"large-v2", WhisperModel::largeV2},
        {"largeV3Turbo", WhisperModel::largeV3Turbo},
        {"tiny", WhisperModel::tiny},
        {" small ", WhisperModel::small},
        {"none", WhisperModel::none},
        {"", WhisperModel::base},
        {"   ", WhisperModel::base},
        {"huge", WhisperModel::base},
        {"LARGE", WhisperModel::base},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WhisperModels::resolve(QString::fromUtf8(c.stored)), c.expected) << '"' << c.stored << '"';
}

// The owner address works with or without a trailing slash: exactly one slash stands before
// "whisper.cpp".
TEST(WhisperModel, FilesAndAddressesFollowTheFileId) {
    EXPECT_EQ(WhisperModels::getPath(WhisperModel::base, "/data/app"), "/data/app/ggml-base.bin");
    EXPECT_EQ(WhisperModels::getPath(WhisperModel::largeV3TurboQ5, "/m"), "/m/ggml-large-v3-turbo-q5_0.bin");
    EXPECT_EQ(WhisperModels::downloadUri(WhisperModel::small, QUrl("https://hub.example/owner/")).toString(),
              "https://hub.example/owner/whisper.cpp/resolve/main/ggml-small.bin");
    EXPECT_EQ(WhisperModels::downloadUri(WhisperModel::largeV1, QUrl("http://127.0.0.1:8080/acct")).toString(),
              "http://127.0.0.1:8080/acct/whisper.cpp/resolve/main/ggml-large-v1.bin");
}

TEST(WhisperModel, CatalogueOrderNamesAndSizes) {
    const QStringList names = [] {
        QStringList list;
        for (WhisperModel m : WhisperModels::all()) list << WhisperModels::name(m);
        return list;
    }();
    EXPECT_EQ(names, QStringList({"none", "tiny", "base", "small", "medium", "largeV1", "largeV2", "largeV3", "largeV3Turbo",
                                  "largeV3TurboQ5"}));
    EXPECT_EQ(WhisperModels::fileId(WhisperModel::none), "");
    EXPECT_EQ(WhisperModels::sizeBytes(WhisperModel::none), 0);
    EXPECT_EQ(WhisperModels::sizeBytes(WhisperModel::base), 147951465);
    EXPECT_EQ(WhisperModels::sizeMegabytes(WhisperModel::base), 141);  // 141.1 MiB
    // Both fractions lie below one half, so these values hold for rounding down and for rounding
    // to nearest.
    EXPECT_EQ(WhisperModels::sizeMegabytes(WhisperModel::largeV3TurboQ5), 547);  // 547.4 MiB
    for (WhisperModel m : WhisperModels::all()) EXPECT_EQ(WhisperModels::resolve(WhisperModels::name(m)), m);
}

}  // namespace
}  // namespace quillora::test
