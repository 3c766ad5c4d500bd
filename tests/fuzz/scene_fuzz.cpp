// The text ".scene" file: its environment, entity and mesh blocks, read into
// real scene objects over a renderer and sound engine that only record.
#include <vector>

#include "fuzz_support.h"
#include "scene/entity.h"
#include "scene/environment.h"
#include "scene/resource_manager.h"
#include "scene/scene_manager.h"
#include "scene/serializer.h"
#include "scene/static_mesh.h"

using namespace quorbel;
using namespace quorbel::scene;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::cFuzzScene scene;
    fuzz::cFuzzFiles::Get().Write("input.scene", data, size);
    cResourceManager resources;
    cSerializer serializer(&resources);
    {
        cEnvironment environment(&resources);
        fuzz::Refusable([&] { serializer.ReadEnvironmentFile("input.scene", &environment); });
    }
    std::vector<IEntity*> entities;
    fuzz::Refusable([&] { serializer.ReadEntitiesFile("input.scene", true, entities); });
    for (IEntity* entity : entities)
        entity->Release();
    std::vector<sSceneMeshNode*> nodes;
    fuzz::Refusable([&] { serializer.ReadSceneMeshesFile("input.scene", nodes); });
    for (sSceneMeshNode* node : nodes) {
        if (node->mesh)
            node->mesh->Release();
        delete node;
    }
    return 0;
}
