// TGA texture files: raw 16, 24 and 32-bit and run-length images.
#include "image_loader_fuzz.h"
#include "video/tga_texture_loader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::LoadImage(quorbel::video::cTGATexture2DLoader::Instance(), "input.tga", data, size);
    return 0;
}
