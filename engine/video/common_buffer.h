#pragma once

#include "video/buffer.h"
#include "video/renderer.h"

namespace quorbel::video {

// Reference count and usage of a vertex or index buffer. Released to 0 it
// leaves the renderer (unbound if current, out of the registry's list) and is
// destroyed.
template <class tInterface>
class tCommonBuffer : public tInterface
{
public:
    explicit tCommonBuffer(IRenderer* renderer) : m_renderer(renderer) {}
    tCommonBuffer(const tCommonBuffer&) = delete;
    tCommonBuffer& operator=(const tCommonBuffer&) = delete;

    void Release() override
    {
        if (m_references <= 0 || --m_references > 0)
            return;
        if (m_renderer)
            m_renderer->ForgetResource(static_cast<tInterface*>(this));
        delete this;
    }
    void AddRef() override { ++m_references; }
    eBufferUsage GetUsage() override { return m_usage; }
    int GetReferenceCount() const { return m_references; }

protected:
    void SetUsage(eBufferUsage usage) { m_usage = usage; }
    IRenderer* GetRenderer() const { return m_renderer; }

private:
    IRenderer* m_renderer;
    int m_references = 1;
    eBufferUsage m_usage = BUFFER_STATIC;
};

using cCommonVertexBuffer = tCommonBuffer<IVertexBuffer>;
using cCommonIndexBuffer = tCommonBuffer<IIndexBuffer>;

} // namespace quorbel::video
