// FFmpeg opened at run time: the installed libraries resolve completely, and libraries
// that are missing or are not FFmpeg's give a reason instead of a crash later.
#include "core/media/ffmpeg_library.h"

#include <QFile>
#include <QTest>
#include <gtest/gtest.h>

using quillora::FfmpegLibrary;

namespace {

bool mapped(const char* soname) {
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(soname);
}

TEST(FfmpegLibrary, TheInstalledLibrariesOpenWithEveryFunctionTheCodecsCall) {
    std::string error;
    const FfmpegLibrary* ff = FfmpegLibrary::get(&error);
    ASSERT_NE(ff, nullptr) << error;
    EXPECT_EQ(ff, FfmpegLibrary::get()) << "opened once for the whole process";
#define QUILLORA_EXPECT_RESOLVED(library, name) EXPECT_NE(ff->name, nullptr) << #name;
    QUILLORA_FFMPEG_FUNCTIONS(QUILLORA_EXPECT_RESOLVED)
#undef QUILLORA_EXPECT_RESOLVED
    EXPECT_NE(ff->avcodec_find_encoder(AV_CODEC_ID_AAC), nullptr);
    for (const std::string& file : {FfmpegLibrary::installed().avcodec, FfmpegLibrary::installed().avformat})
        EXPECT_TRUE(mapped(file.c_str())) << file;
}

// A hotkey's press opens FFmpeg in the background, so that the recording's start finds
// it open; the caller returns at once, and a later `get` has the same libraries.
TEST(FfmpegLibrary, OpensInTheBackgroundWhenAskedAhead) {
    const std::string avformat = FfmpegLibrary::installed().avformat;
    if (mapped(avformat.c_str())) GTEST_SKIP() << "an earlier test of this process opened FFmpeg";
    FfmpegLibrary::loadInBackground();
    FfmpegLibrary::loadInBackground();  // a second press starts nothing more
    EXPECT_TRUE(QTest::qWaitFor([&] { return mapped(avformat.c_str()); }, 10000))
        << "FFmpeg was not opened without a call that needs it";
    std::string error;
    const FfmpegLibrary* ff = FfmpegLibrary::get(&error);
    ASSERT_NE(ff, nullptr) << error;
    EXPECT_NE(ff->avcodec_find_encoder(AV_CODEC_ID_AAC), nullptr);
}

TEST(FfmpegLibrary, AMissingLibraryIsNamedInTheError) {
    FfmpegLibrary::Files files = FfmpegLibrary::installed();
    files.avcodec = "libavcodec.so.1";  // a release no machine has any more
    std::string error;
    EXPECT_EQ(FfmpegLibrary::open(files, &error), nullptr);
    EXPECT_EQ(error.rfind("FFmpeg could not be loaded: ", 0), 0u) << error;
    EXPECT_NE(error.find("libavcodec.so.1"), std::string::npos) << error;
}

TEST(FfmpegLibrary, LibrariesWithoutFfmpegsFunctionsAreRefusedWithTheMissingNames) {
    // A library that opens but is not FFmpeg, in every role.
    const FfmpegLibrary::Files files{"libz.so.1", "libz.so.1", "libz.so.1", "libz.so.1"};
    std::string error;
    EXPECT_EQ(FfmpegLibrary::open(files, &error), nullptr);
    EXPECT_NE(error.find("lack av_channel_layout_compare, "), std::string::npos) << error;
    EXPECT_NE(error.find("avio_open"), std::string::npos) << error;
}

}  // namespace
