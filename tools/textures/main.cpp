// Writes the textures below <output folder>/data/textures.
#include <cstdio>
#include <exception>

#include "textures/texture_painter.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: quorbel_textures <output folder>\n");
        return 2;
    }
    try {
        const std::string root = argv[1];
        quorbel::tools::MakeTerrainTextures(root);
        quorbel::tools::MakeSkyTextures(root);
        quorbel::tools::MakeWaterTextures(root);
        quorbel::tools::MakeVegetationTextures(root);
        quorbel::tools::MakeBuildingTextures(root);
        quorbel::tools::MakeEffectTextures(root);
        quorbel::tools::MakeScreenTextures(root);
        quorbel::tools::MakeSkinTextures(root);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "quorbel_textures: %s\n", error.what());
        return 1;
    }
    return 0;
}
