#pragma once
// Image files written by the tests, a loader runner over memory files, and a
// renderer fixture with a file system on a temporary folder.

#include <cstddef>
#include <cstdio>

#include <jpeglib.h>

#include <memory>
#include <string>
#include <vector>

#include "core/types.h"
#include "core/win32_file_system.h"
#include "renderer_fixture.h"
#include "support/temp_dir.h"
#include "video/texture_loader.h"

namespace videotest {

using Bytes = std::string;

// A TGA with the given type and depth; pixel bytes as they go into the file.
Bytes MakeTGA(quorbel::u8 type, quorbel::u16 width, quorbel::u16 height, quorbel::u8 depth, const Bytes& data,
              const Bytes& id = {}, quorbel::u16 colorMapLength = 0);

// A DDS file: header fields and data as given.
struct sDDSDesc
{
    const char* fourCC = "DXT1";
    quorbel::u32 width = 4;
    quorbel::u32 height = 4;
    quorbel::u32 mipCount = 1;
    quorbel::u32 pixelFlags = 0x4; // FourCC
    quorbel::u32 flags = 0x1007;
    quorbel::u32 caps = 0x1000;
    quorbel::u32 caps2 = 0;
};
Bytes MakeDDS(const sDDSDesc& desc, const Bytes& data);

// A JPEG of rows top first (3 or 1 component, or 4 for CMYK).
Bytes MakeJPEG(int width, int height, int components, J_COLOR_SPACE space, const std::vector<quorbel::u8>& rowsTopFirst,
               int quality = 95, bool progressive = false);

// The result of a 2D loader run.
struct sLoaded
{
    std::unique_ptr<quorbel::u8[]> pixels;
    quorbel::u32 width = 0, height = 0, bytesPerPixel = 0, mipCount = 0, compression = 0;
};
// Runs the loader over the bytes; exceptions pass through.
sLoaded LoadFromBytes(quorbel::video::ITexture2DLoader& loader, const Bytes& bytes);
// The message of the cException the loader throws, empty when it throws none.
std::string LoadError(quorbel::video::ITexture2DLoader& loader, const Bytes& bytes);

// A renderer with g_pFileSystem on a temporary working folder.
class TextureTest : public RendererTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    void Write(const std::string& name, const Bytes& bytes);
    quorbel::video::cResourceManager& Registry() { return m_renderer->GetResourceManager(); }
    // Level 0 of a device texture as stored (rows top first, pitch removed).
    static std::vector<quorbel::u8> DeviceLevel(IDirect3DTexture9* texture, quorbel::u32 level, quorbel::u32 rowBytes,
                                                quorbel::u32 rows);

    testsupport::TempDir m_folder;
    quorbel::cWin32FileSystem m_fileSystem;
    quorbel::IFileSystem* m_savedFileSystem = nullptr;
};

} // namespace videotest
