/*
 * Keeps one billboard's world matrix and texture reference, loading and releasing the texture
 * through the shared entity texture helpers.
 */
#include "scene/billboard_impl.h"

#include <cstring>

#include "scene/entity_texture.h"

namespace quorbel::scene {

cBillboard::~cBillboard()
{
    ReleaseEntityTexture(m_texture);
}

void cBillboard::Release()
{
    delete this;
}

void cBillboard::SetTransform(const f32* matrix)
{
    // A null matrix leaves the current transform unchanged.
    if (matrix)
        std::memcpy(m_world.m, matrix, sizeof(m_world.m));
}

void cBillboard::SetTexture(const char* file)
{
    LoadEntityTexture(m_texture, file);
}

const char* cBillboard::GetTextureName()
{
    return EntityTextureName(m_texture);
}

IBillboard* NewBillboard()
{
    return new cBillboard();
}

} // namespace quorbel::scene
