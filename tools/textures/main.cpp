// Writes the textures below <output folder>/data/textures.
#include "content_common/generator_main.h"
#include "textures/texture_painter.h"

namespace {

// Passes the same output root to each group of texture makers in turn: terrain, sky and water come
// from nature_textures.cpp; vegetation, buildings and effects come from object_textures.cpp.
void MakeTextures(const std::string& root)
{
    using namespace quorbel::tools;
    MakeTerrainTextures(root);
    MakeSkyTextures(root);
    MakeWaterTextures(root);
    MakeVegetationTextures(root);
    MakeBuildingTextures(root);
    MakeEffectTextures(root);
    MakeScreenTextures(root);
    MakeSkinTextures(root);
}

} // namespace

int main(int argc, char** argv)
{
    return quorbel::tools::RunGenerator(argc, argv, "quorbel_textures", MakeTextures);
}
