// DDS texture files: the 2D loader and the cube map loader over the same bytes.
#include "image_loader_fuzz.h"
#include "video/dds_texture_loader.h"

using namespace quorbel;

namespace {

// Writes the input as its own file for the cube loader, then checks and frees each face that the
// loader filled.
void LoadCube(const uint8_t* data, size_t size)
{
    fuzz::cFuzzFiles& files = fuzz::cFuzzFiles::Get();
    files.Write("cube.dds", data, size);
    tFilePtr file = files.Open("cube.dds");
    if (!file)
        return;
    // Starting at zero means faces the loader never set stay null, and delete[] on them does
    // nothing.
    u8* faces[6] = {};
    video::sImageData face;
    bool loaded = false;
    fuzz::Refusable([&] {
        video::cDDSTextureCubeLoader::Instance().LoadTextureCube(file.get(), faces, &face.width, &face.bytesPerPixel,
                                                                 &face.mipCount, &face.compression);
        loaded = true;
    });
    for (u8* pixels : faces) {
        if (loaded && pixels) {
            face.pixels = pixels;
            // Cube faces are square, so the height takes the width.
            face.height = face.width;
            fuzz::CheckImage(face);
        }
        // Faces are freed even when the loader threw after allocating them; the loaded flag only
        // skips the check.
        delete[] pixels;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::LoadImage(video::cDDSTexture2DLoader::Instance(), "input.dds", data, size);
    LoadCube(data, size);
    return 0;
}
