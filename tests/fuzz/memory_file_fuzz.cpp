// Memory files: a script of operations (the input's first bytes) over a block
// (the rest); every result must stay inside the block.
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/memory_file.h"
#include "fuzz_support.h"

using namespace quorbel;

namespace {

// Copies four script bytes into an s32 in native order; memcpy lets the bytes sit at any
// alignment.
s32 Value(const uint8_t* p)
{
    s32 value;
    std::memcpy(&value, p, sizeof(value));
    return value;
}

// The position may equal the block size (the end) but never go below zero or past it.
void Check(cMemoryFile& file, u32 size)
{
    const s32 position = file.Tell();
    if (position < 0 || static_cast<u32>(position) > size)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    // The first byte gives the script length, capped at the rest of the input. For example,
    // data[0] = 12 with size 8 gives 7 script bytes: one whole 5-byte operation, and an empty
    // block that becomes a single zero byte.
    const size_t scriptBytes = std::min<size_t>(data[0], size - 1);
    const uint8_t* script = data + 1;
    std::vector<u8> block(data + 1 + scriptBytes, data + size);
    if (block.empty())
        block.push_back(0);
    const u32 blockSize = static_cast<u32>(block.size());
    cMemoryFile file;
    file.Open(block.data(), blockSize);
    // The count never reaches blockSize + 8, so reads and writes of count bytes fit in this
    // buffer.
    std::vector<u8> buffer(blockSize + 16);
    for (size_t i = 0; i + 5 <= scriptBytes; i += 5) {
        const s32 value = Value(script + i + 1);
        const u32 count = static_cast<u32>(value) % (blockSize + 8);
        // The byte picks the operation modulo 9. For a seek it also picks the origin: byte 9 gives
        // operation 0 with origin 9 / 9 % 4 = 1.
        switch (script[i] % 9) {
        case 0: file.Seek(value, script[i] / 9 % 4); break;
        case 1:
            if (file.Read(buffer.data(), 1, count) > count)
                std::abort();
            break;
        case 2: file.Write(buffer.data(), 1, count); break;
        case 3: file.ReadInt(); break;
        case 4: file.ReadShort(); break;
        case 5: { std::string text; fuzz::Refusable([&] { file.ReadString(text); }); break; }
        case 6: file.WriteString(std::string(count, 'w')); break;
        case 7: file.Printf("%d %s", value, "text"); break;
        default: { std::unique_ptr<u8[]> all = file.ReadAll(); break; }
        }
        Check(file, blockSize);
    }
    return 0;
}
