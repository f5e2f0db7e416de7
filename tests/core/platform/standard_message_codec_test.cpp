/*
 * Pins the binary message format byte by byte and checks that malformed input ends in a
 * CodecError. Tables of values and hand-written hex drive the parameterised tests, which encode,
 * decode or do both. Further tests cover the boundaries where a number or a length changes its
 * form, and the limit on nesting, which must also hold for messages that pass through the method
 * codec.
 */
#include "core/platform/codec/standard_message_codec.h"

#include <gtest/gtest.h>

#include <limits>

#include "core/platform/codec/codec_error.h"
#include "core/platform/codec/standard_method_codec.h"
#include "core/platform/hex_bytes.h"

namespace quillora::test {
namespace {

struct WireCase {
    // Used as the suffix of the test's name, so it must be unique in its table and free of spaces
    // and punctuation.
    const char* name;
    EncodableValue value;
    const char* hex;
};

class WireVectorTest : public ::testing::TestWithParam<WireCase> {};

TEST_P(WireVectorTest, EncodesToTheHandMadeBytesAndBack) {
    const WireCase& c = GetParam();
    // Both sides go through toHex, so a failure prints readable bytes. Decoding starts from the
    // written hex rather than from the encoder's output; otherwise matching mistakes in both
    // directions would cancel out.
    EXPECT_EQ(toHex(StandardMessageCodec::encodeMessage(c.value)), toHex(hexBytes(c.hex)));
    EXPECT_EQ(StandardMessageCodec::decodeMessage(hexBytes(c.hex)), c.value);
}

// On the wire: map type 0d, count 1, the key as string type 07 with length 1 and byte 61, then 01
// for true.
const EncodableMap kSmallMap{{EncodableValue("a"), EncodableValue(true)}};

// Each value starts with a type byte, and numbers are little-endian, so the int32 -2 is fe ff ff
// ff. Lists of numbers pad their data to a multiple of the element size: the int64 list has type
// and count at 0 and 1, then six zeros up to offset 8. An empty int32 list is padded as well. In
// doubleAfterString the double's type byte sits at 8, so seven zeros bring its data to 16. Single
// integers get no padding.
INSTANTIATE_TEST_SUITE_P(
    Values, WireVectorTest,
    ::testing::Values(
        WireCase{"null", EncodableValue(), "00"}, WireCase{"true", EncodableValue(true), "01"},
        WireCase{"false", EncodableValue(false), "02"},
        WireCase{"int32", EncodableValue(int32_t{1}), "03 01 00 00 00"},
        WireCase{"int32Negative", EncodableValue(int32_t{-2}), "03 fe ff ff ff"},
        WireCase{"int64", EncodableValue(int64_t{1}), "04 01 00 00 00 00 00 00 00"},
        WireCase{"int64Negative", EncodableValue(int64_t{-2}), "04 fe ff ff ff ff ff ff ff"},
        // The type byte sits at 0, so the double is padded to offset 8.
        WireCase{"double", EncodableValue(1.0), "06 00 00 00 00 00 00 00 00 00 00 00 00 00 f0 3f"},
        WireCase{"string", EncodableValue("hi"), "07 02 68 69"},
        WireCase{"emptyString", EncodableValue(""), "07 00"},
        WireCase{"utf8String", EncodableValue("\xc3\xa9"), "07 02 c3 a9"},
        WireCase{"uint8List", EncodableValue(std::vector<uint8_t>{1, 2}), "08 02 01 02"},
        WireCase{"int32List", EncodableValue(std::vector<int32_t>{1}), "09 01 00 00 01 00 00 00"},
        WireCase{"int64List", EncodableValue(std::vector<int64_t>{1}),
                 "0a 01 00 00 00 00 00 00 01 00 00 00 00 00 00 00"},
        WireCase{"float64List", EncodableValue(std::vector<double>{1.0}),
                 "0b 01 00 00 00 00 00 00 00 00 00 00 00 00 f0 3f"},
        WireCase{"float32List", EncodableValue(std::vector<float>{1.0f}), "0e 01 00 00 00 00 80 3f"},
        WireCase{"emptyInt32List", EncodableValue(std::vector<int32_t>{}), "09 00 00 00"},
        WireCase{"list", EncodableValue(EncodableList{EncodableValue(int32_t{1}), EncodableValue("a")}),
                 "0c 02 03 01 00 00 00 07 01 61"},
        WireCase{"emptyList", EncodableValue(EncodableList{}), "0c 00"},
        WireCase{"map", EncodableValue(kSmallMap), "0d 01 07 01 61 01"},
        WireCase{"emptyMap", EncodableValue(EncodableMap{}), "0d 00"},
        // Alignment counts from the message start, not from the nested value.
        WireCase{"doubleInList", EncodableValue(EncodableList{EncodableValue(1.5)}),
                 "0c 01 06 00 00 00 00 00 00 00 00 00 00 00 f8 3f"},
        WireCase{"doubleAfterString",
                 EncodableValue(EncodableList{EncodableValue("abcd"), EncodableValue(1.0)}),
                 "0c 02 07 04 61 62 63 64 06 00 00 00 00 00 00 00 00 00 00 00 00 00 f0 3f"},
        WireCase{"int32ListAfterByte",
                 EncodableValue(EncodableList{EncodableValue(true), EncodableValue(std::vector<int32_t>{-1})}),
                 "0c 02 01 09 01 00 00 00 ff ff ff ff"}),
    [](const auto& info) { return std::string(info.param.name); });

struct IntegerCase {
    int64_t value;
    const char* hex;
};

class NarrowestIntegerTest : public ::testing::TestWithParam<IntegerCase> {};

TEST_P(NarrowestIntegerTest, UsesInt32OnlyWhenTheValueFits) {
    EXPECT_EQ(toHex(StandardMessageCodec::encodeMessage(EncodableValue::integer(GetParam().value))),
              toHex(hexBytes(GetParam().hex)));
}

// The largest and smallest int32 take type 03 with four bytes; one step beyond either, the value
// needs type 04 with eight.
INSTANTIATE_TEST_SUITE_P(Boundaries, NarrowestIntegerTest,
                         ::testing::Values(IntegerCase{2147483647, "03 ff ff ff 7f"},
                                           IntegerCase{2147483648LL, "04 00 00 00 80 00 00 00 00"},
                                           IntegerCase{-2147483648LL, "03 00 00 00 80"},
                                           IntegerCase{-2147483649LL, "04 ff ff ff 7f ff ff ff ff"}));

struct SizeCase {
    size_t length;
    // Written for a string, type byte included; the list test replaces that byte.
    const char* prefix;
};

class SizeBoundaryTest : public ::testing::TestWithParam<SizeCase> {};

TEST_P(SizeBoundaryTest, StringLengthUsesTheShortestSizeForm) {
    const std::string text(GetParam().length, 'x');
    const auto encoded = StandardMessageCodec::encodeMessage(EncodableValue(text));
    const auto prefix = hexBytes(GetParam().prefix);
    // The total proves that nothing stands between or after prefix and text, and guards the
    // iterator arithmetic below from running past the end.
    ASSERT_EQ(encoded.size(), prefix.size() + text.size());
    EXPECT_EQ(toHex(std::vector<uint8_t>(encoded.begin(), encoded.begin() + prefix.size())), toHex(prefix));
    EXPECT_EQ(StandardMessageCodec::decodeMessage(encoded), EncodableValue(text));
}

TEST_P(SizeBoundaryTest, ListCountUsesTheSameSizeForm) {
    // Null takes one byte per element, so the encoded size is again the prefix plus the count.
    const EncodableList list(GetParam().length, EncodableValue());
    const auto encoded = StandardMessageCodec::encodeMessage(EncodableValue(list));
    auto prefix = hexBytes(GetParam().prefix);
    prefix[0] = StandardMessageCodec::kList;
    ASSERT_EQ(encoded.size(), prefix.size() + list.size());
    EXPECT_EQ(toHex(std::vector<uint8_t>(encoded.begin(), encoded.begin() + prefix.size())), toHex(prefix));
    EXPECT_EQ(StandardMessageCodec::decodeMessage(encoded), EncodableValue(list));
}

// Lengths up to 253 fit in one byte. The byte fe announces a two-byte length and ff a four-byte
// one, which is why 254 already needs the longer form: fe fe 00. 65536 no longer fits in two bytes
// and becomes ff 00 00 01 00.
INSTANTIATE_TEST_SUITE_P(Boundaries, SizeBoundaryTest,
                         ::testing::Values(SizeCase{253, "07 fd"}, SizeCase{254, "07 fe fe 00"},
                                           SizeCase{65535, "07 fe ff ff"}, SizeCase{65536, "07 ff 00 00 01 00"}));

TEST(StandardMessageCodecTest, EmptyMessageIsNull) {
    // No bytes at all read as null, the same as the single byte 00.
    EXPECT_TRUE(StandardMessageCodec::decodeMessage({}).isNull());
}

TEST(StandardMessageCodecTest, NestedMapRoundTripsInInsertionOrder) {
    const EncodableValue value(EncodableMap{
        {EncodableValue("z"), EncodableValue(EncodableList{EncodableValue(2.5), EncodableValue(int64_t{7})})},
        {EncodableValue(int32_t{3}), EncodableValue(std::vector<double>{0.5, -1.0})},
        {EncodableValue("a"), EncodableValue(EncodableMap{{EncodableValue(), EncodableValue(false)}})}});
    const auto encoded = StandardMessageCodec::encodeMessage(value);
    const auto decoded = StandardMessageCodec::decodeMessage(encoded);
    EXPECT_EQ(decoded, value);
    // Encoding again must give identical bytes, which would fail if the map reordered its entries
    // by key. The keys are mixed on purpose: strings, an integer and, inside, a null.
    EXPECT_EQ(StandardMessageCodec::encodeMessage(decoded), encoded);
    ASSERT_NE(decoded.find("z"), nullptr);
    EXPECT_EQ(decoded.find("missing"), nullptr);
}

struct MalformedCase {
    const char* name;
    const char* hex;
};

class MalformedMessageTest : public ::testing::TestWithParam<MalformedCase> {};

TEST_P(MalformedMessageTest, IsRejectedWithACodecError) {
    EXPECT_THROW(StandardMessageCodec::decodeMessage(hexBytes(GetParam().hex)), CodecError);
}

// The input must be used up exactly, with neither missing nor spare bytes. hugeListCount claims
// 4294967295 elements with one byte left, and hugeTypedListCount claims 2147483647 doubles with no
// data at all. Both must end in a CodecError and not in a failed allocation, so a count has to be
// held against the bytes that remain. In doubleWithoutPadding the data would have to start at
// offset 8, where only one byte is left.
INSTANTIATE_TEST_SUITE_P(
    Cases, MalformedMessageTest,
    ::testing::Values(MalformedCase{"truncatedString", "07 05 61 62"}, MalformedCase{"truncatedInt32", "03 01 00"},
                      MalformedCase{"unknownType", "0f"}, MalformedCase{"largeInt", "05 01 31"},
                      MalformedCase{"trailingBytes", "00 00"},
                      MalformedCase{"doubleWithoutPadding", "06 00 00 00 00 00 00 f0 3f"},
                      MalformedCase{"hugeListCount", "0c ff ff ff ff ff 00"},
                      MalformedCase{"hugeTypedListCount", "0b ff ff ff ff 7f 00 00"},
                      MalformedCase{"mapWithoutValue", "0d 01 07 01 61"},
                      MalformedCase{"truncatedSize", "07 fe 01"}),
    [](const auto& info) { return std::string(info.param.name); });

// `levels` lists, each holding the next, around a null.
std::vector<uint8_t> nestedLists(size_t levels) {
    std::vector<uint8_t> bytes;
    bytes.reserve(2 * levels + 1);
    // Type and count 1 per level: two levels give 0c 01 0c 01 00.
    for (size_t i = 0; i < levels; ++i) bytes.insert(bytes.end(), {StandardMessageCodec::kList, 1});
    bytes.push_back(StandardMessageCodec::kNull);
    return bytes;
}

// As deep, with maps: each level a map of one null key to the next level.
std::vector<uint8_t> nestedMaps(size_t levels) {
    std::vector<uint8_t> bytes;
    // Three bytes per level, the last being the null key; the next level follows as its value. One
    // level gives 0d 01 00 00.
    for (size_t i = 0; i < levels; ++i) bytes.insert(bytes.end(), {StandardMessageCodec::kMap, 1, StandardMessageCodec::kNull});
    bytes.push_back(StandardMessageCodec::kNull);
    return bytes;
}

TEST(StandardMessageCodecTest, NestingUpToTheLimitDecodesAndDeeperIsMalformed) {
    const size_t limit = StandardMessageCodec::maxNesting;
    for (const auto& nested : {nestedLists, nestedMaps}) {
        EncodableValue value = StandardMessageCodec::decodeMessage(nested(limit));
        size_t depth = 0;
        // The pointer walks down in place without copying a level and stops at the innermost null,
        // so depth counts the containers alone.
        for (const EncodableValue* v = &value; !v->isNull(); ++depth) {
            if (const auto* list = v->getIf<EncodableList>()) v = &list->front();
            else v = &v->getIf<EncodableMap>()->front().second;
        }
        EXPECT_EQ(depth, limit);
        // A single level more must fail, which fixes the limit exactly.
        EXPECT_THROW(StandardMessageCodec::decodeMessage(nested(limit + 1)), CodecError);
    }
}

// A message of a few hundred kilobytes that nests at every byte would take one stack frame
// per level: it is refused with the codec's error and the process goes on.
TEST(StandardMessageCodecTest, AHugelyNestedMessageIsRefusedWithoutExhaustingTheStack) {
    // Two bytes per level make 1'000'001 bytes here; the maps below come to 1'050'001.
    const std::vector<uint8_t> lists = nestedLists(500'000);
    EXPECT_THROW(StandardMessageCodec::decodeMessage(lists), CodecError);
    EXPECT_THROW(StandardMessageCodec::decodeMessage(nestedMaps(350'000)), CodecError);

    // A method call is the encoded name followed by its arguments, so the nested lists stand where
    // the arguments are read.
    std::vector<uint8_t> call = StandardMessageCodec::encodeMessage(EncodableValue(std::string("hotkey")));
    call.insert(call.end(), lists.begin(), lists.end());
    EXPECT_THROW(StandardMethodCodec::decodeMethodCall(call), CodecError);
    // The leading 0 marks a successful reply, and the value after it is decoded under the same
    // limit.
    std::vector<uint8_t> reply{0};
    reply.insert(reply.end(), lists.begin(), lists.end());
    EXPECT_THROW(StandardMethodCodec::decodeResponse(reply), CodecError);
}

}  // namespace
}  // namespace quillora::test
