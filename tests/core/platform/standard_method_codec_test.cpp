/*
 * Pins down the bytes the method codec writes for calls and response envelopes, against messages
 * spelled out by hand in hex. Calls and the responses in the envelope table are checked both ways:
 * encoding must give exactly those bytes, and decoding them must give back an equal value.
 * Malformed messages go to the decoders alone and must end in CodecError. The parameterised suites
 * are fed from tables of rows, and a row's name becomes the end of its test's name.
 */
#include "core/platform/codec/standard_method_codec.h"

#include <gtest/gtest.h>

#include "core/platform/codec/codec_error.h"
#include "core/platform/hex_bytes.h"

namespace quillora::test {
namespace {

TEST(StandardMethodCodecTest, MethodCallWithoutArguments) {
    const MethodCall call{"onHotkeyDown", EncodableValue()};
    // 07 marks a string and 0c is its length, 12, followed by the twelve letters of the name. The
    // last 00 is a null: a call without arguments still carries a value in their place.
    const auto bytes = hexBytes("07 0c 6f 6e 48 6f 74 6b 65 79 44 6f 77 6e 00");
    EXPECT_EQ(toHex(StandardMethodCodec::encodeMethodCall(call)), toHex(bytes));
    EXPECT_EQ(StandardMethodCodec::decodeMethodCall(bytes), call);
}

TEST(StandardMethodCodecTest, MethodCallArgumentsAlignFromTheMessageStart) {
    // "m" takes offsets 0..2 and the double's type byte offset 3, so five bytes of padding.
    const MethodCall call{"m", EncodableValue(1.0)};
    // The double's eight bytes, little-endian, fill offsets 8 to 15, so the zeros at offsets 4 to
    // 7 are padding. Counting from the argument instead of the message would put the value
    // elsewhere.
    const auto bytes = hexBytes("07 01 6d 06 00 00 00 00 00 00 00 00 00 00 f0 3f");
    EXPECT_EQ(toHex(StandardMethodCodec::encodeMethodCall(call)), toHex(bytes));
    EXPECT_EQ(StandardMethodCodec::decodeMethodCall(bytes), call);
}

TEST(StandardMethodCodecTest, MethodCallWithMapArguments) {
    const MethodCall call{"play", EncodableValue(EncodableMap{{EncodableValue("path"), EncodableValue("/a")}})};
    // After the name, 0d marks a map and 01 its number of entries; then come key and value, each a
    // string with its own type and length bytes.
    const auto bytes = hexBytes("07 04 70 6c 61 79 0d 01 07 04 70 61 74 68 07 02 2f 61");
    EXPECT_EQ(toHex(StandardMethodCodec::encodeMethodCall(call)), toHex(bytes));
    EXPECT_EQ(StandardMethodCodec::decodeMethodCall(bytes), call);
}

struct ResponseCase {
    const char* name;
    MethodResponse response;
    const char* hex;
};

class EnvelopeTest : public ::testing::TestWithParam<ResponseCase> {};

TEST_P(EnvelopeTest, EncodesToTheHandMadeBytesAndBack) {
    const auto& c = GetParam();
    // The table's hex is turned into bytes and back, so both sides have toHex's spelling and the
    // spaces in the table do not matter.
    EXPECT_EQ(toHex(StandardMethodCodec::encodeResponse(c.response)), toHex(hexBytes(c.hex)));
    EXPECT_EQ(StandardMethodCodec::decodeResponse(hexBytes(c.hex)), c.response);
}

// The first byte tells success, 00, from error, 01. An error goes on with code, message and
// details in that order, and an absent message or absent details are written as 00 rather than
// left out. In successDouble the type byte 06 is at offset 1, so six bytes of padding bring the
// value to offset 8.
INSTANTIATE_TEST_SUITE_P(
    Cases, EnvelopeTest,
    ::testing::Values(
        ResponseCase{"successTrue", MethodResponse::success(EncodableValue(true)), "00 01"},
        ResponseCase{"successNull", MethodResponse::success(), "00 00"},
        ResponseCase{"successDouble", MethodResponse::success(EncodableValue(0.5)),
                     "00 06 00 00 00 00 00 00 00 00 00 00 00 00 e0 3f"},
        ResponseCase{"errorWithMessage", MethodResponse::error("E", std::string("msg")),
                     "01 07 01 45 07 03 6d 73 67 00"},
        ResponseCase{"errorWithoutMessage", MethodResponse::error("E"), "01 07 01 45 00 00"},
        ResponseCase{"errorWithDetails", MethodResponse::error("E", std::nullopt, EncodableValue(int32_t{5})),
                     "01 07 01 45 00 03 05 00 00 00"},
        ResponseCase{"notImplemented", MethodResponse::notImplemented(), ""}),
    [](const auto& info) { return std::string(info.param.name); });

// Decoding only: the bytes are those of errorWithoutMessage plus a fourth value, the string "st".
// The extra value must not be taken for the message, which stays absent.
TEST(StandardMethodCodecTest, ErrorEnvelopeMayCarryAStackTrace) {
    const auto response = StandardMethodCodec::decodeResponse(hexBytes("01 07 01 45 00 00 07 02 73 74"));
    ASSERT_TRUE(response.isError());
    EXPECT_EQ(response.errorCode(), "E");
    EXPECT_FALSE(response.errorMessage().has_value());
}

// Shared by the two suites below; which decoder gets the bytes depends on the suite, not on the
// row.
struct MalformedCase {
    const char* name;
    const char* hex;
};

class MalformedEnvelopeTest : public ::testing::TestWithParam<MalformedCase> {};

TEST_P(MalformedEnvelopeTest, IsRejected) {
    EXPECT_THROW(StandardMethodCodec::decodeResponse(hexBytes(GetParam().hex)), CodecError);
}

// Each row breaks one rule of the envelope. The stack trace's place is the fourth value:
// stackTraceNotString has a boolean there, and bytesAfterStackTrace has one more byte behind it.
INSTANTIATE_TEST_SUITE_P(Cases, MalformedEnvelopeTest,
                         ::testing::Values(MalformedCase{"unknownKind", "02 00"},
                                           MalformedCase{"successWithoutValue", "00"},
                                           MalformedCase{"successWithTrailingBytes", "00 01 01"},
                                           MalformedCase{"codeNotString", "01 03 01 00 00 00 00 00"},
                                           MalformedCase{"messageNotString", "01 07 01 45 01 00"},
                                           MalformedCase{"stackTraceNotString", "01 07 01 45 00 00 01"},
                                           MalformedCase{"bytesAfterStackTrace", "01 07 01 45 00 00 00 00"}),
                         [](const auto& info) { return std::string(info.param.name); });

class MalformedCallTest : public ::testing::TestWithParam<MalformedCase> {};

TEST_P(MalformedCallTest, IsRejected) {
    EXPECT_THROW(StandardMethodCodec::decodeMethodCall(hexBytes(GetParam().hex)), CodecError);
}

// missingArguments ends right after the name "m"; the valid form needs one more 00. trailingBytes
// has that 00 and then a second one, which must not be silently ignored.
INSTANTIATE_TEST_SUITE_P(Cases, MalformedCallTest,
                         ::testing::Values(MalformedCase{"empty", ""}, MalformedCase{"nameNotString", "03 01 00 00 00 00"},
                                           MalformedCase{"missingArguments", "07 01 6d"},
                                           MalformedCase{"trailingBytes", "07 01 6d 00 00"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quillora::test
