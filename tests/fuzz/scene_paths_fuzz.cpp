// The camera paths of the text ".scene" file, read and then followed as the
// screensaver's camera does.
#include <vector>

#include "fuzz_support.h"
#include "scene/resource_manager.h"
#include "scene/scene_path.h"
#include "scene/serializer.h"

using namespace quorbel;
using namespace quorbel::scene;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::cFuzzScene scene;
    fuzz::cFuzzFiles::Get().Write("input.scene", data, size);
    cResourceManager resources;
    cSerializer serializer(&resources);
    std::vector<IScenePath*> paths;
    fuzz::Refusable([&] { serializer.ReadScenePathsFile("input.scene", paths); });
    for (IScenePath* path : paths) {
        for (f32 t = 0.0f; t <= 1.0f; t += 0.125f) {
            path->GetPoint(t);
            if (IScenePath* target = path->GetTargetPath())
                target->GetPoint(t);
        }
        path->GetSpeed();
        path->Release();
    }
    return 0;
}
