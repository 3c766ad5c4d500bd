// The text ".mesh" file, loaded through the resource manager with the flags
// of the scene's meshes and with every vertex element.
#include "fuzz_support.h"
#include "scene/resource_manager.h"
#include "scene/static_mesh.h"

using namespace quorbel;
using namespace quorbel::scene;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::cFuzzScene scene;
    fuzz::cFuzzFiles::Get().Write("input.mesh", data, size);
    cResourceManager resources;
    for (u16 flags : {u16(0x26), u16(0x36)}) {
        IStaticMesh* mesh = nullptr;
        fuzz::Refusable([&] { mesh = resources.CreateMesh("input.mesh", flags); });
        if (mesh)
            mesh->Release();
    }
    return 0;
}
