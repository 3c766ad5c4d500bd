/*
 * Checks cRunLengthEncoder::Decompress on hand-built packed buffers: a marker byte starts a run,
 * followed by a four-byte little-endian count and the byte to repeat, while any other byte is
 * copied as it is. Two helpers feed it an sRLEInfo built from the marker and sizes; one returns
 * the unpacked text and the other returns the message of the cException it throws.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/exception.h"
#include "core/run_length_encoder.h"

using namespace quorbel;

namespace {

std::string Unpack(const std::vector<u8>& packed, u32 unpackedSize, u8 marker = 0xFF)
{
    // The packed size always comes from the vector, so only ErrorOf can pass a size that disagrees
    // with the data.
    const sRLEInfo info{marker, unpackedSize, static_cast<u32>(packed.size())};
    std::unique_ptr<u8[]> out;
    cRunLengthEncoder::Decompress(out, packed.data(), info);
    return std::string(reinterpret_cast<const char*>(out.get()), unpackedSize);
}

std::string ErrorOf(const std::vector<u8>& packed, u32 unpackedSize, u32 packedSize, const u8* source)
{
    const sRLEInfo info{0xFF, unpackedSize, packedSize};
    std::unique_ptr<u8[]> out;
    try {
        cRunLengthEncoder::Decompress(out, source, info);
    } catch (const cException& e) {
        // A failed decompression must leave the output pointer empty, so the caller gets no partly
        // filled buffer.
        EXPECT_EQ(out, nullptr);
        return e.GetMessage();
    }
    (void)packed;
    return "no error";
}

} // namespace

TEST(RunLength, UnpacksRunsAndLiterals)
{
    // The marker, count 3 and 'A' give "AAA", and the trailing 'B' is a literal.
    EXPECT_EQ(Unpack({0xFF, 3, 0, 0, 0, 'A', 'B'}, 4), "AAAB");
    // With 0x07 as the marker, 'x' is copied, the run writes two 'y's, and 'z' follows as a
    // literal.
    EXPECT_EQ(Unpack({'x', 0x07, 2, 0, 0, 0, 'y', 'z'}, 4, 0x07), "xyyz");
    // A run whose count needs all four bytes.
    const std::string big = Unpack({0xFF, 0x01, 0x01, 0, 0, 'q'}, 257);
    // The count bytes 0x01 0x01 0 0 read as 1 + 256 = 257, which shows the count is little-endian.
    EXPECT_EQ(big, std::string(257, 'q'));
}

TEST(RunLength, RejectsBadInfoAndCorruptData)
{
    const std::vector<u8> ok = {'a', 'b'};
    // The sizes are valid here, so the null source alone triggers the pointer error.
    EXPECT_EQ(ErrorOf(ok, 2, 2, nullptr),
              "cRunLengthEncoder::Decompress : NULL-pointer to source or destination buffer");
    // A zero unpacked size or a zero packed size is rejected as bad info even though data is
    // present.
    EXPECT_EQ(ErrorOf(ok, 0, 2, ok.data()), "cRunLengthEncoder::Compress : invalid compression info");
    EXPECT_EQ(ErrorOf(ok, 2, 0, ok.data()), "cRunLengthEncoder::Compress : invalid compression info");

    const std::string corrupt = "cRunLengthEncoder::Decompress : corrupt data";
    const std::vector<std::vector<u8>> bad = {
        {0xFF, 5, 0, 0, 0, 'A'},       // run longer than the output
        {'a', 'b', 'c'},               // literals past the output
        {'a', 0xFF, 1, 0, 0},          // marker cut off at the end
        {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 'A'}, // huge count
    };
    // Each buffer is decoded against an expected size of 2, so a run of 5 or a third literal
    // overruns the output, the cut-off marker has only three count bytes after it, and a count of
    // 0xFFFFFFFF must be refused rather than written.
    for (const auto& packed : bad)
        EXPECT_EQ(ErrorOf(packed, 2, static_cast<u32>(packed.size()), packed.data()), corrupt);

    // Data that unpacks to fewer bytes than the header claims.
    const std::vector<std::vector<u8>> shortOnes = {{'a'}, {0xFF, 1, 0, 0, 0, 'A'}};
    // Both inputs produce one byte where 3 are expected, and the message reports this as 1 of 3.
    for (const auto& packed : shortOnes)
        EXPECT_EQ(ErrorOf(packed, 3, static_cast<u32>(packed.size()), packed.data()),
                  "cRunLengthEncoder::Decompress : corrupt data, 1 of 3 bytes unpacked");
}
