// The binary ".terrain" file (height field, maps, layers, vegetation), and
// the same bytes as the resource manager's world file.
#include "fuzz_support.h"
#include "scene/resource_manager.h"
#include "scene/serializer.h"
#include "scene/terrain.h"

using namespace quorbel;
using namespace quorbel::scene;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::cFuzzScene scene;
    fuzz::cFuzzFiles& files = fuzz::cFuzzFiles::Get();
    files.Write("input.terrain", data, size);
    cResourceManager resources;
    cSerializer serializer(&resources);
    ITerrain* terrain = nullptr;
    fuzz::Refusable([&] { terrain = serializer.ReadTerrainFile("input.terrain", nullptr); });
    if (terrain)
        terrain->Release();
    terrain = nullptr;
    fuzz::Refusable([&] { terrain = resources.CreateTerrain("input.terrain"); });
    if (terrain)
        terrain->Release();
    return 0;
}
