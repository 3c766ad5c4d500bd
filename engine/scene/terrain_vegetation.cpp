/*
 * Keeps placed vegetation meshes in a tree of boxed nodes with up to eight children each.
 * AddInstance loads the mesh through a resource manager and may render a picture of it, then
 * Insert stores it in the first child subtree that takes it, else in the node whose box holds it.
 * BuildImpostors groups each node's instances by mesh and fills one billboard per instance from
 * the mesh picture. Render gathers culled meshes into the queue and draws them sorted, then draws
 * the node's impostor sets with a shader. It sets culling, alpha test and blending at the start
 * and sets them back to fixed values at the end.
 */
#include "scene/terrain_vegetation_impl.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/engine.h"
#include "core/log.h"
#include "scene/billboard_set_impl.h"
#include "scene/entity_draws.h"
#include "scene/frame_passes.h"
#include "scene/mesh_node.h"
#include "scene/resource_manager.h"
#include "scene/scene_manager.h"
#include "scene/scene_tables.h"
#include "scene/static_mesh.h"
#include "scene/terrain_vegetation_root.h"
#include "video/camera.h"
#include "video/render_target.h"
#include "video/renderer.h"
#include "video/shader.h"
#include "video/texture.h"

namespace quorbel::scene {

namespace {

constexpr sColor kWhite(u8{255}, u8{255}, u8{255}, u8{255});

sVector3 Centre(const sAABB& box)
{
    return (box.min + box.max) * 0.5f;
}

// Elements 12 to 14 hold the translation, the same ones AddInstance logs.
sVector3 TranslationOf(const sMatrix4& m)
{
    return {m.m[12], m.m[13], m.m[14]};
}

f32 Distance(const sVector3& a, const sVector3& b)
{
    const sVector3 d = a - b;
    return std::sqrt(Dot(d, d));
}

// The mesh box placed by the instance matrix, as eight corners.
void PlacedCorners(const sVegetationInstance& instance, sVector3 corners[8])
{
    const sAABB& box = VegetationMeshBox(instance.mesh);
    for (int i = 0; i < 8; ++i) {
        const sVector3 corner{(i & 1) ? box.max.x : box.min.x, (i & 2) ? box.max.y : box.min.y,
                              (i & 4) ? box.max.z : box.min.z};
        corners[i] = instance.world.TransformPoint(corner);
    }
}

// Releases the mesh reference taken in AddInstance. The record is left alone, because the terrain
// keeps the records.
void DeleteInstance(sVegetationInstance* instance)
{
    if (instance->mesh)
        instance->mesh->Release();
    delete instance;
}

u32 QueuedTriangles(const tRenderQueue& queue)
{
    u32 triangles = 0;
    // One triangle per three indices, so 300 indices count as 100. Items without a subset add
    // nothing.
    for (const sRenderItem& item : queue)
        triangles += item.subset ? item.subset->GetIndexCount() / 3 : 0;
    return triangles;
}

// The special entities of the engine's scene, whose directional light lights
// the pictures as it lights the frame; null without a scene.
const sSceneSpecialEntities* SceneSpecialEntities()
{
    // Null when there is no engine, or when the scene manager is not a cSceneManager.
    auto* scene = dynamic_cast<cSceneManager*>(g_pEngine ? g_pEngine->GetSceneManager() : nullptr);
    return scene ? &scene->GetSpecialEntities() : nullptr;
}

// The frame's light for a picture that stands for its plant seen from every
// side: the light's horizontal part turned across the view, as a viewer meets
// it on average (from the sunward side the mesh is brighter, from the far side
// darker).
video::sLightDesc PictureLight(const sVector3& centre)
{
    video::sLightDesc light = MakeFrameLight(SceneSpecialEntities(), centre);
    const sVector3 d = light.direction;
    // The horizontal length moves onto x, which is across the picture camera's view along +z, and
    // y is kept. So (0.36, -0.6, 0.48) becomes (0.6, -0.6, 0), with the same elevation.
    light.direction = sVector3(std::sqrt(d.x * d.x + d.z * d.z), d.y, 0.0f);
    return light;
}

} // namespace

const sAABB& VegetationMeshBox(IStaticMesh* mesh)
{
    // Prefers the first subset's box, so the placement and the picking tests use that box when the
    // mesh has subsets.
    IMeshNode* first = mesh->GetSubsetCount() > 0 ? mesh->GetSubset(0) : nullptr;
    return first ? first->GetBoundingBox() : mesh->GetBoundingBox();
}

bool RenderImpostorPicture(IStaticMesh* mesh, int size, video::IRenderTarget*& target)
{
    video::IRenderer* renderer = g_pRenderer;
    if (!renderer || !mesh)
        return false;
    // Targets are square, so a width mismatch alone means the target is recreated at the new size.
    if (target && target->GetWidth() != size) {
        target->Release();
        target = nullptr;
    }
    if (!target) {
        target = renderer->CreateRenderTarget(size, size, video::RT_FORMAT_RGBA, 3);
        if (!target)
            return false;
        target->SetClearColor(sColor(0.1f, 0.4f, 0.0f, 0.0f));
    }
    const sAABB& box = mesh->GetBoundingBox();
    const sVector3 centre = Centre(box);
    // A flat or inverted extent falls back to 1, so the projection never has zero width or height.
    const f32 width = box.max.x > box.min.x ? box.max.x - box.min.x : 1.0f;
    const f32 height = box.max.y > box.min.y ? box.max.y - box.min.y : 1.0f;

    // Drawn into the target only (binding it clears it): no frame is begun or
    // presented, so whatever the screen shows, a loading screen, stays.
    renderer->SetRenderTarget(target);
    renderer->SetOrthographicProjection(-width * 0.5, -height * 0.5, width * 0.5, height * 0.5, -9999.0, 9999.0);
    renderer->SetViewport(0, 0, size, size);
    renderer->PushTransform(video::MATRIX_MODEL);
    renderer->PushTransform(video::MATRIX_VIEW);
    sMatrix4 view;
    // The eye sits 1000 units toward -z looking at the centre with y up. The picture therefore
    // shows the mesh's -z face, and the wide depth range at 639 keeps the whole mesh.
    MatrixLookAt({centre.x, centre.y, centre.z - 1000.0f}, centre, {0.0f, 1.0f, 0.0f}, view);
    renderer->SetTransform(video::MATRIX_VIEW, view, false);
    renderer->SetTransform(video::MATRIX_MODEL, sMatrix4::Identity(), false);
    // Lit and shown from both sides as the vegetation pass draws the mesh.
    const video::eCullMode cullMode = renderer->GetCullMode();
    renderer->SetCullMode(video::CULL_NONE);
    ApplyFrameLight(PictureLight(centre));
    // Leaves whole or not at all, as the vegetation pass draws them.
    renderer->SetAlphaTest(video::CMP_GEQUAL, kFoliageAlphaReference);
    RenderStaticMesh(mesh);
    renderer->SetIndexBuffer(nullptr);
    renderer->SetVertexBuffer(nullptr);
    renderer->SetAlphaTest(video::CMP_OFF, 0.5f);
    renderer->SetLighting(false);
    renderer->SetCullMode(cullMode);
    renderer->PopTransform(video::MATRIX_VIEW);
    renderer->PopTransform(video::MATRIX_MODEL);
    renderer->SetRenderTarget(nullptr);
    if (video::ITexture2D* picture = target->GetTexture())
        picture->SetFiltration(0);
    return true;
}

cTerrainVegetation::cTerrainVegetation(IResourceManager* manager, const sAABB& box) : m_manager(manager), m_box(box)
{
}

cTerrainVegetation::~cTerrainVegetation()
{
    for (sVegetationInstance* instance : m_instances)
        DeleteInstance(instance);
    // Targets shared with a record are not owned here and are left for their owner.
    for (auto& [mesh, entry] : m_impostors) {
        if (entry.billboards)
            entry.billboards->Release();
        if (entry.target && entry.ownsTarget)
            entry.target->Release();
    }
    if (m_impostorProgram)
        m_impostorProgram->Release();
}

IResourceManager* cTerrainVegetation::Resources() const
{
    // An explicit manager wins. Otherwise the engine's scene manager is asked anew on each call,
    // and there may be none.
    if (m_manager)
        return m_manager;
    ISceneManager* scene = g_pEngine ? g_pEngine->GetSceneManager() : nullptr;
    return scene ? scene->GetResourceManager() : nullptr;
}

ITerrainVegetation* cTerrainVegetation::GetChild(u32 i)
{
    return i < 8 ? m_children[i].get() : nullptr;
}

sVegetationInstance* cTerrainVegetation::AddInstance(sVegetationMesh* record, const u8* color, const f32* matrix)
{
    IResourceManager* resources = Resources();
    if (!record || !resources)
        return nullptr;
    // Each instance takes its own mesh reference, which DeleteInstance releases.
    IStaticMesh* mesh = resources->CreateMesh(record->fileName, kVegetationMeshFlags);
    if (!mesh)
        return nullptr;
    auto* instance = new sVegetationInstance();
    instance->mesh = mesh;
    instance->record = record;
    if (color)
        std::memcpy(&instance->color, color, sizeof(instance->color));
    if (matrix)
        std::memcpy(instance->world.m, matrix, sizeof(instance->world.m));
    // The picture is rendered once per record, by the first impostor instance. Later instances and
    // BuildImpostors reuse record->impostorTarget.
    if (record->impostor && !record->impostorTarget)
        RenderImpostorPicture(mesh, kImpostorSize, record->impostorTarget);
    // On rejection the instance is deleted here, so its mesh reference is released and the caller
    // gets null.
    if (!Insert(instance)) {
        LogError("cTerrainVegetation::AddInstance : instance of '%s' at (%g, %g, %g) lies outside the vegetation\n",
                 record->fileName.c_str(), instance->world.m[12], instance->world.m[13], instance->world.m[14]);
        DeleteInstance(instance);
        return nullptr;
    }
    return instance;
}

bool cTerrainVegetation::Insert(sVegetationInstance* instance)
{
    // Children are tried first, so a node keeps only instances that no child subtree accepts.
    for (auto& child : m_children) {
        if (child && child->Insert(instance))
            return true;
    }
    sVector3 corners[8];
    PlacedCorners(*instance, corners);
    // 1: outside or only touching.
    if (ClassifyBoxAABB2(corners, m_box) == 1)
        return false;
    m_instances.push_back(instance);
    return true;
}

void cTerrainVegetation::RemoveInstance(sVegetationInstance* instance)
{
    const auto found = std::find(m_instances.begin(), m_instances.end(), instance);
    if (found != m_instances.end()) {
        m_instances.erase(found);
        DeleteInstance(instance);
        return;
    }
    // An instance found nowhere in the tree is neither removed nor deleted.
    for (auto& child : m_children) {
        if (child)
            child->RemoveInstance(instance);
    }
}

sVegetationInstance* cTerrainVegetation::PickInstance(const sRay& ray)
{
    for (sVegetationInstance* instance : m_instances) {
        // The ray is moved into the instance's mesh space, so rotated or scaled plants are tested
        // against their unplaced box. The first hit in list order is returned, not the nearest.
        sMatrix4 inverse = instance->world;
        inverse.Invert();
        const sRay local{inverse.TransformPoint(ray.origin), inverse.TransformVector(ray.direction)};
        if (IntersectRayAABB(local, VegetationMeshBox(instance->mesh)))
            return instance;
    }
    for (auto& child : m_children) {
        // A child whose box the ray misses is skipped along with its whole subtree.
        if (!child || !IntersectRayAABB(ray, child->m_box))
            continue;
        if (sVegetationInstance* hit = child->PickInstance(ray))
            return hit;
    }
    return nullptr;
}

void cTerrainVegetation::BuildImpostors()
{
    for (auto& child : m_children) {
        if (child)
            child->BuildImpostors();
    }
    if (m_instances.empty())
        return;
    // Grouping gives each mesh of this node one billboard set, with one billboard per instance.
    std::map<IStaticMesh*, std::vector<sVegetationInstance*>> byMesh;
    for (sVegetationInstance* instance : m_instances)
        byMesh[instance->mesh].push_back(instance);
    IResourceManager* resources = Resources();
    for (const auto& [mesh, instances] : byMesh) {
        auto entry = m_impostors.find(mesh);
        if (entry == m_impostors.end()) {
            sImpostorEntry made;
            // The record's picture is shared with the record and not owned. A picture rendered
            // here is owned only when rendering succeeded.
            made.target = instances.front()->record ? instances.front()->record->impostorTarget : nullptr;
            if (!made.target)
                made.ownsTarget = RenderImpostorPicture(mesh, kImpostorSize, made.target);
            made.billboards = made.target && resources ? resources->CreateBillboardSet() : nullptr;
            // Nothing is stored for this mesh, so a later BuildImpostors tries again. An owned
            // target is released first so it does not leak.
            if (!made.billboards) {
                if (made.ownsTarget)
                    made.target->Release();
                continue;
            }
            entry = m_impostors.emplace(mesh, made).first;
        }
        // Runs for existing entries too, so calling BuildImpostors again rebuilds the billboards
        // from the current instances.
        FillImpostors(mesh, instances);
    }
}

void cTerrainVegetation::FillImpostors(IStaticMesh* mesh, const std::vector<sVegetationInstance*>& instances)
{
    IBillboardSet* set = m_impostors[mesh].billboards;
    if (!set->CreateBillboards(static_cast<u32>(instances.size())))
        return;
    // Instance k owns vertices k * kBillboardVertices onward. Every corner vertex gets the same
    // centre and half sizes.
    auto* vertices = static_cast<sBillboardVertex*>(set->Lock());
    if (!vertices)
        return;
    const sAABB& box = mesh->GetBoundingBox();
    const sVector3 middle = Centre(box);
    const f32 halfWidth = (box.max.x - box.min.x) * 0.5f;
    const f32 halfHeight = (box.max.y - box.min.y) * 0.5f;
    for (std::size_t k = 0; k < instances.size(); ++k) {
        // Only the instance's translation moves the mesh-box centre. Rotation and scale in the
        // matrix do not affect the billboard.
        const sVector3 centre = middle + TranslationOf(instances[k]->world);
        for (u32 corner = 0; corner < kBillboardVertices; ++corner) {
            sBillboardVertex& vertex = vertices[k * kBillboardVertices + corner];
            vertex.x = centre.x;
            vertex.y = centre.y;
            vertex.z = centre.z;
            vertex.size1 = halfHeight;
            vertex.size2 = halfWidth;
            std::memcpy(vertex.color, &instances[k]->color, sizeof(vertex.color));
        }
    }
    set->Unlock();
}

void cTerrainVegetation::RenderBoxes()
{
    if (g_pRenderer)
        g_pRenderer->RenderBox(&m_box, kWhite, false);
    for (auto& child : m_children) {
        if (child)
            child->RenderBoxes();
    }
}

void cTerrainVegetation::Collect(ICamera* camera, tRenderQueue& queue)
{
    auto* viewer = dynamic_cast<cCamera*>(camera);
    // Without a cCamera nothing is culled. With a frustum, a node whose box is out of view skips
    // its whole subtree.
    if (viewer && viewer->frustum && !viewer->frustum->IsBoxVisible(m_box))
        return;
    for (auto& child : m_children) {
        if (child)
            child->Collect(camera, queue);
    }
    if (viewer) {
        const sVector3 extent = m_box.max - m_box.min;
        const f32 size = std::max({extent.x, extent.y, extent.z});
        // A node with largest extent 64 is skipped when its centre is more than 64 +
        // kVegetationViewDistance away.
        if (Distance(viewer->position, Centre(m_box)) > size + kVegetationViewDistance)
            return;
    }
    for (sVegetationInstance* instance : m_instances) {
        if (!viewer) {
            // Without a cCamera every instance is queued with distance 0.
            AddMeshToRenderQueue(queue, instance->mesh, instance->world.m, 1.0f, 0.0f);
            continue;
        }
        const sVector3 offset = TranslationOf(instance->world);
        const sAABB& meshBox = instance->mesh->GetBoundingBox();
        // The mesh box is shifted by the translation only, as for the billboards.
        const sAABB placed{meshBox.min + offset, meshBox.max + offset};
        const f32 distance = Distance(viewer->position, Centre(placed));
        if (distance > kVegetationViewDistance)
            continue;
        if (viewer->frustum && !viewer->frustum->IsBoxVisible(placed))
            continue;
        AddMeshToRenderQueue(queue, instance->mesh, instance->world.m, 1.0f, distance);
    }
}

u32 cTerrainVegetation::Render(ICamera* camera, tRenderQueue& queue)
{
    // Clearing first leaves only this frame's items while the queue's storage is reused.
    queue.clear();
    video::IRenderer* renderer = g_pRenderer;
    if (!renderer)
        return 0;
    renderer->SetCullMode(video::CULL_NONE);
    renderer->SetAlphaTest(video::CMP_GEQUAL, 0.35f);
    renderer->SetBlendMode(video::BLEND_SRC_ALPHA, video::BLEND_ONE_MINUS_SRC_ALPHA);
    Collect(camera, queue);
    SortRenderQueue(queue);
    DrawFoliageQueue(queue);
    // Counts after drawing, from the items still in the queue.
    u32 triangles = QueuedTriangles(queue);
    triangles += RenderImpostors(camera);
    // Culling returns to CULL_CW and blending and alpha test are switched off, whatever they were
    // before Render.
    renderer->SetBlendMode(video::BLEND_NONE, video::BLEND_NONE);
    renderer->SetAlphaTest(video::CMP_OFF, 0.0f);
    renderer->SetCullMode(video::CULL_CW);
    return triangles;
}

u32 cTerrainVegetation::RenderImpostors(ICamera* camera)
{
    video::IRenderer* renderer = g_pRenderer;
    // The shader load is tried once. A failure is remembered so it is not retried every frame.
    // Render has already checked the renderer.
    if (!m_impostorProgramTried) {
        m_impostorProgramTried = true;
        m_impostorProgram = renderer->CreateShaderFromFile(g_ShaderPaths[SCENE_SHADER_IMPOSTORS], "", "");
    }
    auto* viewer = dynamic_cast<cCamera*>(camera);
    if (!m_impostorProgram || !viewer)
        return 0;
    renderer->SetShader(m_impostorProgram);
    m_impostorProgram->SetUniform3("u_Camera", viewer->position);
    m_impostorProgram->SetUniform1f("u_ViewDistance", kVegetationViewDistance);
    m_impostorProgram->SetUniform1i("u_DiffuseMap", 0);
    u32 triangles = 0;
    for (const auto& [mesh, entry] : m_impostors) {
        // Each set's picture goes to unit 0, which matches u_DiffuseMap. Each billboard counts as
        // two triangles.
        renderer->SetTexture(entry.target->GetTexture(), 0);
        entry.billboards->Render();
        triangles += 2 * entry.billboards->GetBillboardCount();
    }
    renderer->SetTexture(nullptr, 0);
    renderer->SetShader(nullptr);
    return triangles;
}

std::unique_ptr<ITerrainVegetation> NewTerrainVegetationRoot()
{
    // The root box spans -1 to 256 on each axis and has no children, so Insert rejects instances
    // placed outside it.
    return std::make_unique<cTerrainVegetation>(nullptr, sAABB{{-1.0f, -1.0f, -1.0f}, {256.0f, 256.0f, 256.0f}});
}

u32 RenderTerrainVegetation(ITerrainVegetation* root, ICamera* camera, tRenderQueue& queue)
{
    // Any other node type draws nothing, but the queue is still cleared.
    if (auto* node = dynamic_cast<cTerrainVegetation*>(root))
        return node->Render(camera, queue);
    queue.clear();
    return 0;
}

const sAABB* GetVegetationNodeBox(ITerrainVegetation* node)
{
    auto* vegetation = dynamic_cast<cTerrainVegetation*>(node);
    return vegetation ? &vegetation->GetBox() : nullptr;
}

void CollectVegetationImpostors(ITerrainVegetation* root, std::vector<sVegetationImpostor>& list)
{
    list.clear();
    auto* vegetation = dynamic_cast<cTerrainVegetation*>(root);
    if (!vegetation)
        return;
    // Only this node's map is listed; the children's impostor sets are not included.
    for (const auto& [mesh, entry] : vegetation->GetImpostors())
        list.push_back({entry.target, entry.billboards});
}

} // namespace quorbel::scene
