// JPEG texture files through libjpeg with the loader's own source manager.
#include "image_loader_fuzz.h"
#include "video/jpg_texture_loader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::LoadImage(quorbel::video::cJPGTexture2DLoader::Instance(), "input.jpg", data, size);
    return 0;
}
