/*
 * Builds TGA, DDS and JPEG images as byte strings, runs a 2D texture loader over them through a
 * memory file, and provides a renderer fixture whose file system works in a temporary folder.
 * MakeTGA and MakeDDS write their little-endian header fields through Put16 and Put32 and then
 * append the caller's data unchanged. MakeJPEG encodes through libjpeg's in-memory destination.
 * SetUp points g_pFileSystem at the fixture's file system before CreateOrFail builds the renderer,
 * and TearDown puts the saved pointer back only after the base teardown has run.
 */
#include "texture_fixture.h"

#include <cstdio>
#include <cstring>

#include "core/engine.h"
#include "core/exception.h"
#include "core/memory_file.h"
#include "video/resource_manager.h"

namespace videotest {

using namespace quorbel;

namespace {

// Writes the low byte first (little-endian), so 0x1234 becomes 0x34, 0x12; bits above 16 are
// dropped.
void Put16(Bytes& out, u32 value)
{
    out += static_cast<char>(value & 0xFF);
    out += static_cast<char>((value >> 8) & 0xFF);
}

// Writes two little-endian halves, low half first, so 124 becomes 7C 00 00 00.
void Put32(Bytes& out, u32 value)
{
    Put16(out, value & 0xFFFF);
    Put16(out, value >> 16);
}

} // namespace

Bytes MakeTGA(u8 type, u16 width, u16 height, u8 depth, const Bytes& data, const Bytes& id, u16 colorMapLength)
{
    Bytes out;
    // The 18-byte TGA header in field order: id length, colour map flag, image type, colour map
    // start, colour map length and entry size, x and y origin, width, height, depth and
    // descriptor.
    out += static_cast<char>(id.size());
    out += static_cast<char>(colorMapLength ? 1 : 0);
    out += static_cast<char>(type);
    Put16(out, 0);
    Put16(out, colorMapLength);
    out += static_cast<char>(colorMapLength ? 24 : 0);
    Put16(out, 0);
    Put16(out, 0);
    Put16(out, width);
    Put16(out, height);
    out += static_cast<char>(depth);
    // A zero descriptor byte declares no alpha bits and leaves the top-left origin bit clear, so
    // the rows are read as running from the bottom of the picture up.
    out += '\0';
    out += id;
    // Each colour map entry is 3 bytes because the entry size above is 24 bits when a map exists,
    // so the data starts at 18 + id length + 3 * colorMapLength.
    out += Bytes(colorMapLength * 3u, '\x55');
    return out + data;
}

Bytes MakeDDS(const sDDSDesc& desc, const Bytes& data)
{
    // The header is 124 bytes after the 4-byte magic and has a 32-byte pixel format inside it, so
    // the data always starts at byte 128: 4 + 28 + 44 + 12 + 20 + 8 + 12.
    Bytes out = "DDS ";
    Put32(out, 124);
    Put32(out, desc.flags);
    Put32(out, desc.height);
    Put32(out, desc.width);
    Put32(out, 0); // linear size
    Put32(out, 0); // depth
    Put32(out, desc.mipCount);
    out += Bytes(44, '\0');
    Put32(out, 32);
    Put32(out, desc.pixelFlags);
    // Copies exactly four characters, so desc.fourCC must point to at least four.
    out.append(desc.fourCC, 4);
    out += Bytes(20, '\0');
    Put32(out, desc.caps);
    Put32(out, desc.caps2);
    out += Bytes(12, '\0');
    return out + data;
}

Bytes MakeJPEG(int width, int height, int components, J_COLOR_SPACE space, const std::vector<u8>& rowsTopFirst,
               int quality, bool progressive)
{
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    info.input_components = components;
    info.in_color_space = space;
    // jpeg_set_defaults reads in_color_space, so the space and component count must be set before
    // it; quality is then forced to baseline tables.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    if (progressive)
        jpeg_simple_progression(&info);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        // rowsTopFirst must hold width * height * components bytes. Row n starts at n * width *
        // components, so a 4x4 RGB picture needs 48 bytes.
        JSAMPROW row = const_cast<JSAMPLE*>(&rowsTopFirst[size_t(info.next_scanline) * width * components]);
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    // jpeg_mem_dest allocated the buffer and set size after the finish call; the bytes are copied
    // out before the buffer is freed.
    Bytes out(reinterpret_cast<const char*>(buffer), size);
    std::free(buffer);
    return out;
}

sLoaded LoadFromBytes(video::ITexture2DLoader& loader, const Bytes& bytes)
{
    // The memory file is opened over a local copy, so the loader gets writable bytes that stay
    // alive for the whole call and the caller's string is not touched.
    Bytes copy = bytes;
    cMemoryFile file;
    file.Open(copy.data(), static_cast<u32>(copy.size()));
    sLoaded loaded;
    u8* pixels = nullptr;
    loader.LoadTexture(&file, &pixels, &loaded.width, &loaded.height, &loaded.bytesPerPixel, &loaded.mipCount,
                       &loaded.compression);
    // The unique_ptr takes ownership of the loader's pixel array; if LoadTexture throws, the
    // exception leaves before this line.
    loaded.pixels.reset(pixels);
    return loaded;
}

std::string LoadError(video::ITexture2DLoader& loader, const Bytes& bytes)
{
    try {
        LoadFromBytes(loader, bytes);
    } catch (const cException& e) {
        return e.GetMessage();
    }
    return {};
}

void TextureTest::SetUp()
{
    RendererTest::SetUp();
    // The trailing slash is added so that names given to the file system can be appended directly
    // to the folder path.
    m_fileSystem.SetWorkingDirectory((m_folder.Path().string() + "/").c_str());
    m_savedFileSystem = g_pFileSystem;
    g_pFileSystem = &m_fileSystem;
    CreateOrFail();
    // Textured draws on the substitute want the point states off.
    Device()->SetRenderState(D3DRS_POINTSPRITEENABLE, FALSE);
    Device()->SetRenderState(D3DRS_POINTSCALEENABLE, FALSE);
}

void TextureTest::TearDown()
{
    // The base teardown runs first, so the renderer is torn down while the test file system is
    // still installed.
    RendererTest::TearDown();
    g_pFileSystem = m_savedFileSystem;
}

void TextureTest::Write(const std::string& name, const Bytes& bytes)
{
    testsupport::WriteFileBytes(m_folder.Path() / name, bytes);
}

std::vector<u8> TextureTest::DeviceLevel(IDirect3DTexture9* texture, u32 level, u32 rowBytes, u32 rows)
{
    std::vector<u8> out;
    D3DLOCKED_RECT locked{};
    if (FAILED(texture->LockRect(level, &locked, nullptr, D3DLOCK_READONLY)))
        return out;
    // Only rowBytes of each locked row are copied, skipping the Pitch padding; for compressed
    // formats a "row" is one row of 4x4 blocks. A failed lock returns an empty vector.
    out.resize(size_t(rowBytes) * rows);
    for (u32 row = 0; row < rows; ++row)
        std::memcpy(&out[size_t(row) * rowBytes], static_cast<const u8*>(locked.pBits) + size_t(row) * locked.Pitch,
                    rowBytes);
    texture->UnlockRect(level);
    return out;
}

} // namespace videotest
