// The older terrain file: heights, colour map, base layer and run-length
// packed detail layers.
#include "fuzz_support.h"
#include "scene/resource_manager.h"
#include "scene/terrain.h"

using namespace quorbel;
using namespace quorbel::scene;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::cFuzzScene scene;
    fuzz::cFuzzFiles::Get().Write("input.terrain", data, size);
    cResourceManager resources;
    ITerrain* terrain = nullptr;
    fuzz::Refusable([&] { terrain = resources.LoadTerrain("input.terrain", 1.0f, 32); });
    if (terrain)
        terrain->Release();
    return 0;
}
