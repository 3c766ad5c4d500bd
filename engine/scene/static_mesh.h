#pragma once

#include <string>

#include "core/math.h"
#include "core/types.h"
#include "scene/video_types.h"

namespace quorbel::scene {

class cResourceManager;

// Vertex elements a mesh loads (position always).
enum eMeshLoadFlags : u16
{
    MESH_LOAD_TEXCOORDS = 0x02,
    MESH_LOAD_NORMALS = 0x04,
    MESH_LOAD_TANGENTS = 0x10,
    MESH_LOAD_COLORS = 0x20,
};

// Texture coordinates, normals and colours: scene placements and vegetation.
constexpr u16 kSceneMeshLoadFlags = 0x26;

// One subset of a mesh: one "node" block of its file.
class IMeshNode
{
public:
    virtual ~IMeshNode() = default;

    virtual const std::string& GetName() const = 0;
    virtual u32 GetVertexCount() const = 0;
    virtual u32 GetIndexCount() const = 0;
    virtual const sAABB& GetBoundingBox() const = 0;
    virtual video::IVertexBuffer* GetVertexBuffer() = 0;
    virtual video::IIndexBuffer* GetIndexBuffer() = 0;
    virtual u32 GetFirstVertex() const = 0;
    virtual u32 GetFirstIndex() const = 0;
    // Null when the node has no material.
    virtual video::ITexture* GetTexture() = 0;
};

// A reference-counted mesh loaded from one ".mesh" file, cached by the
// resource manager under its file name.
class IStaticMesh
{
public:
    virtual ~IStaticMesh() = default;

    // One reference less; the last one takes the mesh out of the cache and
    // destroys it.
    virtual void Release() = 0;
    virtual IStaticMesh* AddRef() = 0;
    virtual void Render() = 0;
    // Index of the last subset of that name, -1 if none.
    virtual int FindSubset(const std::string& name) = 0;
    virtual u32 GetSubsetCount() const = 0;
    virtual IMeshNode* GetSubsetByName(const std::string& name) = 0;
    // Null when index >= GetSubsetCount().
    virtual IMeshNode* GetSubset(u32 index) = 0;
    // The file name, also the cache key.
    virtual const std::string& GetName() const = 0;
    virtual const sAABB& GetBoundingBox() const = 0;
};

// Makes a mesh owned by the resource manager and loads the file with the
// flags; null when the file does not load (the loader logs why). Defined
// with the mesh class.
IStaticMesh* NewStaticMesh(cResourceManager* owner, const std::string& fileName, u16 flags);

} // namespace quorbel::scene
