// The text ".scene" file: its environment, entity and mesh blocks, read into
// real scene objects over a renderer and sound engine that only record. The
// scene read is saved and loaded again: what a save writes must load. The
// first save may leave out what was read but cannot be written (a mesh
// block without a mesh, a sound without a source); from then on saving what
// was loaded gives the same text.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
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

namespace {

[[noreturn]] void Fail(const char* what, const std::string& detail)
{
    std::fprintf(stderr, "scene round trip: %s\n%s\n", what, detail.c_str());
    std::abort();
}

std::string SavedText(const std::string& folder)
{
    tFilePtr file = fuzz::cFuzzFiles::Get().Open(folder + ".scene");
    if (!file)
        Fail("a save reported success and left no file", folder);
    std::unique_ptr<u8[]> bytes = file->ReadAll();
    return bytes ? std::string(reinterpret_cast<const char*>(bytes.get()), file->GetSize()) : std::string();
}

// Loads what the input holds (as far as it is read), saves it, and loads
// and saves that twice.
void RoundTrip()
{
    const char* const folders[] = {"saved/", "again/", "third/"};
    for (const char* folder : folders)
        std::filesystem::create_directories(fuzz::cFuzzFiles::Get().Path(folder));
    cSceneManager scene;
    fuzz::Refusable([&] { scene.LoadScene("input/", true, nullptr); });
    try {
        scene.SaveScene(folders[0]);
    } catch (const cException&) {
        return; // refused at save: the scene holds what the file cannot carry
    }
    for (int i = 1; i < 3; ++i) {
        try {
            scene.LoadScene(folders[i - 1], true, nullptr);
            scene.SaveScene(folders[i]);
        } catch (const cException& e) {
            Fail(e.GetMessage(), SavedText(folders[i - 1]));
        }
    }
    if (SavedText(folders[2]) != SavedText(folders[1]))
        Fail("saved again, the text differs", SavedText(folders[1]) + "\n---\n" + SavedText(folders[2]));
}

} // namespace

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
    fuzz::cFuzzFiles::Get().Write("input/.scene", data, size);
    RoundTrip();
    return 0;
}
