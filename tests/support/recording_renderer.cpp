/*
 * Implements a renderer for tests that turns drawing and state calls into text lines appended to
 * calls, and creates resources kept in its own lists of unique_ptr. Overloads of Text format each
 * argument, and Line joins a call name with its formatted arguments. Resources keep a reference to
 * the renderer and record their own Release, Lock, SetData and uniform calls into the same list,
 * so one list shows the order of calls across objects. Release only lowers a counter: objects live
 * until the renderer is destroyed, which lets Unreleased and NameOf inspect them after use. Public
 * flags make creation or locking fail so tests can reach error paths.
 */
#include "support/recording_renderer.h"

#include <cstdio>
#include <cstring>

#include "core/engine.h"
#include "core/exception.h"

namespace quorbeltest {

namespace {

// Formats with %g, which gives at most six significant digits: 0.5 gives "0.5", 2.0 gives "2" and
// 1234567.0 gives "1.23457e+06". The 32-byte buffer holds any %g output of a double.
std::string Text(double value)
{
    char text[32];
    std::snprintf(text, sizeof(text), "%g", value);
    return text;
}
// Floats are widened to double and printed the same way, so 0.25f gives "0.25".
std::string Text(float value) { return Text(static_cast<double>(value)); }
std::string Text(int value) { return std::to_string(value); }
std::string Text(u32 value) { return std::to_string(value); }
std::string Text(bool value) { return value ? "true" : "false"; }
std::string Text(const std::string& value) { return value; }
// A null C string prints as null instead of being read.
std::string Text(const char* value) { return value ? value : "null"; }
std::string Text(const sVector2& v) { return "(" + Text(v.x) + ", " + Text(v.y) + ")"; }
std::string Text(const sVector3& v) { return "(" + Text(v.x) + ", " + Text(v.y) + ", " + Text(v.z) + ")"; }
// Each channel goes through the u32 overload so it prints as a number, as in (255, 128, 0, 255).
std::string Text(const sColor& c)
{
    return "(" + Text(u32{c.r}) + ", " + Text(u32{c.g}) + ", " + Text(u32{c.b}) + ", " + Text(u32{c.a}) + ")";
}
// Prints count values as a parenthesised list, such as (1, 0.5, 2) for three floats. A null array
// prints null, and a count of zero prints ().
std::string Floats(const float* values, int count)
{
    if (!values)
        return "null";
    std::string text = "(";
    for (int i = 0; i < count; ++i)
        text += (i ? ", " : "") + Text(values[i]);
    return text + ")";
}
// A box prints as its two corners joined by a dash, as in (0, 0, 0)-(1, 2, 3), or as null when
// there is no box.
std::string Box(const sAABB* box)
{
    return box ? Text(box->min) + "-" + Text(box->max) : "null";
}

// Builds one call line from the name followed by each argument, each preceded by a space and
// formatted through the Text overload chosen for its type. For example, Line("SetViewport", 0, 0,
// 640, 480) gives "SetViewport 0 0 640 480".
template <class... Args>
std::string Line(const char* name, const Args&... args)
{
    std::string line = name;
    ((line += " " + Text(args)), ...);
    return line;
}

// Moves the new object into the list and returns a raw pointer to it. The pointer stays valid when
// the vector grows, because only the unique_ptr moves. It lasts until the list is destroyed with
// the renderer.
template <class T>
T* Owned(std::vector<std::unique_ptr<T>>& list, std::unique_ptr<T> object)
{
    list.push_back(std::move(object));
    return list.back().get();
}

// Adds "name xN" for each object whose count is above zero, so a texture named a.tga that still
// holds two references gives "a.tga x2". Objects whose count is at zero or below are left out.
template <class T>
void AddUnreleased(std::vector<std::string>& out, const std::vector<std::unique_ptr<T>>& list,
                   std::string (*name)(T&))
{
    for (const auto& item : list) {
        if (item->references > 0)
            out.push_back(name(*item) + " x" + std::to_string(item->references));
    }
}

} // namespace

// --- resources ---

cRecordingTexture::cRecordingTexture(cRecordingRenderer& renderer, std::string name, u32 w, u32 h, u32 bpp)
    : width(w), height(h), bytesPerPixel(bpp), pixels(static_cast<std::size_t>(w) * h * bpp), m_renderer(renderer),
      m_name(std::move(name))
{
}

// Counts one more reference and returns this same object. Unlike Release, it adds no line to the
// call list.
ITexture* cRecordingTexture::AddRef()
{
    ++references;
    return this;
}

// Only lowers the count and records the release. The object stays in the renderer's list, so tests
// can still read its pixels and count afterwards.
void cRecordingTexture::Release()
{
    --references;
    m_renderer.Record(Line("ReleaseTexture", m_name));
}

bool cRecordingTexture::UpdateData(u32 x, u32 y, u32 w, u32 h, const u8* data)
{
    // The call is recorded before the checks, so rejected updates still show in the call list.
    m_renderer.Record(Line("UpdateData", m_name, x, y, w, h));
    // Rejects a null source or a rectangle that reaches past the texture edge. For example, a
    // 2-wide update at x = 3 on a 4-wide texture fails because 3 + 2 > 4.
    if (!data || x + w > width || y + h > height)
        return false;
    // Copies row by row into the full-width pixel store, reading source rows packed at w *
    // bytesPerPixel bytes each. With width 4, 4 bytes per pixel and x = 1, y = 2, w = 2, source
    // row 0 (8 bytes) lands at byte ((2 + 0) * 4 + 1) * 4 = 36.
    for (u32 row = 0; row < h; ++row) {
        const std::size_t rowBytes = static_cast<std::size_t>(w) * bytesPerPixel;
        std::memcpy(&pixels[((y + row) * width + x) * bytesPerPixel], data + row * rowBytes, rowBytes);
    }
    return true;
}

cRecordingVertexBuffer::cRecordingVertexBuffer(cRecordingRenderer& renderer, std::string bufferName,
                                               eBufferUsage bufferUsage, const sVertexElement* format,
                                               u32 bufferStride, u32 bytes)
    : name(std::move(bufferName)), usage(bufferUsage), stride(bufferStride), data(bytes), m_renderer(renderer)
{
    // Copies elements up to and including the first VERTEX_END entry. Only that entry ends the
    // loop, so the list passed in must contain one. A null format leaves the layout empty.
    for (const sVertexElement* element = format; element; ++element) {
        layout.push_back(*element);
        if (element->usage == VERTEX_END)
            break;
    }
}

// As with textures, the buffer stays owned by the renderer after its count drops.
void cRecordingVertexBuffer::Release()
{
    --references;
    m_renderer.Record(Line("ReleaseVertexBuffer", name));
}

// Resizes the store to exactly bytes and zero-fills it before copying, so a null source gives a
// zeroed buffer of that size. Earlier contents and size are discarded, and the call always returns
// true.
bool cRecordingVertexBuffer::SetData(const void* source, u32 bytes)
{
    m_renderer.Record(Line("SetData", name, bytes));
    data.assign(bytes, 0);
    if (source)
        std::memcpy(data.data(), source, bytes);
    return true;
}

// Counts each call in locks, including ones that return null; Unlock does not lower it, so locks
// is a running total of Lock calls. A buffer created with zero bytes, or any buffer while
// locksFail is set, gives null.
void* cRecordingVertexBuffer::Lock(bool write)
{
    m_renderer.Record(Line("Lock", name, write));
    ++locks;
    return data.empty() || m_renderer.locksFail ? nullptr : data.data();
}

void cRecordingVertexBuffer::Unlock()
{
    m_renderer.Record(Line("Unlock", name));
}

// The index store starts as bytes zeroed bytes. The type is stored for GetDataType, and Indices
// does not consult it.
cRecordingIndexBuffer::cRecordingIndexBuffer(cRecordingRenderer& renderer, std::string bufferName,
                                             eBufferUsage bufferUsage, eDataType dataType, u32 bytes)
    : name(std::move(bufferName)), usage(bufferUsage), type(dataType), data(bytes), m_renderer(renderer)
{
}

void cRecordingIndexBuffer::Release()
{
    --references;
    m_renderer.Record(Line("ReleaseIndexBuffer", name));
}

// Follows the same rule as the vertex buffer: the size becomes bytes, the store is zero-filled,
// then it is copied from source when one is given.
bool cRecordingIndexBuffer::SetData(const void* source, u32 bytes)
{
    m_renderer.Record(Line("SetData", name, bytes));
    data.assign(bytes, 0);
    if (source)
        std::memcpy(data.data(), source, bytes);
    return true;
}

// Unlike the vertex buffer, this Lock keeps no count. It gives null for an empty store or while
// locksFail is set.
void* cRecordingIndexBuffer::Lock(bool write)
{
    m_renderer.Record(Line("Lock", name, write));
    return data.empty() || m_renderer.locksFail ? nullptr : data.data();
}

void cRecordingIndexBuffer::Unlock()
{
    m_renderer.Record(Line("Unlock", name));
}

// Reads the bytes as host-order u16 values, two bytes per index. An odd trailing byte is dropped,
// so 7 bytes give 3 indices, and an empty store gives an empty list.
std::vector<u16> cRecordingIndexBuffer::Indices() const
{
    std::vector<u16> indices(data.size() / 2);
    if (!indices.empty())
        std::memcpy(indices.data(), data.data(), indices.size() * 2);
    return indices;
}

// Lowers the count and records the shader's file name. The renderer's shader cache sees the
// lowered count on its next lookup of that file.
void cRecordingShader::Release()
{
    --references;
    m_renderer.Record(Line("ReleaseShader", m_name));
}

// Stores a copy of count floats under the uniform name, replacing any earlier value, then records
// a line such as "Uniform s tint (1, 0, 0, 1)".
bool cRecordingShader::Set(const std::string& name, const float* values, int count)
{
    uniforms[name].assign(values, values + count);
    m_renderer.Record(Line("Uniform", m_name, name) + " " + Floats(values, count));
    return true;
}

// The vector overloads pass the address of the first component and read consecutive floats from
// it.
bool cRecordingShader::SetUniform2(const std::string& name, const sVector2& v) { return Set(name, &v.x, 2); }
bool cRecordingShader::SetUniform2(const std::string& name, const float v[2]) { return Set(name, v, 2); }
bool cRecordingShader::SetUniform3(const std::string& name, const sVector3& v) { return Set(name, &v.x, 3); }
bool cRecordingShader::SetUniform3(const std::string& name, const float v[3]) { return Set(name, v, 3); }
bool cRecordingShader::SetUniform4(const std::string& name, const sVector4& v) { return Set(name, &v.x, 4); }
bool cRecordingShader::SetUniform4(const std::string& name, const float v[4]) { return Set(name, v, 4); }
bool cRecordingShader::SetUniform1f(const std::string& name, float v) { return Set(name, &v, 1); }
bool cRecordingShader::SetUniform1i(const std::string& name, int v)
{
    // Integers are stored and printed as floats, so 3 appears as 3, while 16777217 becomes
    // 16777216 and prints as 1.67772e+07.
    const float value = static_cast<float>(v);
    return Set(name, &value, 1);
}
// A matrix is passed as its 16 floats in the order of m.
bool cRecordingShader::SetUniformMatrix(const std::string& name, const sMatrix4& v) { return Set(name, v.m, 16); }
bool cRecordingShader::SetUniformMatrix(const std::string& name, const float v[16]) { return Set(name, v, 16); }
bool cRecordingShader::SetUniform1fv(const std::string& name, const float* v, int count) { return Set(name, v, count); }
// The array forms take count vectors, so N * count floats are read under one name; for example,
// SetUniform3fv with count 2 stores 6 values.
bool cRecordingShader::SetUniform2fv(const std::string& name, const float* v, int count)
{
    return Set(name, v, 2 * count);
}
bool cRecordingShader::SetUniform3fv(const std::string& name, const float* v, int count)
{
    return Set(name, v, 3 * count);
}
bool cRecordingShader::SetUniform4fv(const std::string& name, const float* v, int count)
{
    return Set(name, v, 4 * count);
}

// The target owns an embedded texture with 4 bytes per pixel named __memory. That texture is not
// in the renderer's texture list, so Unreleased never reports it, and NameOf finds it through
// GetTexture as rtN.texture.
cRecordingRenderTarget::cRecordingRenderTarget(cRecordingRenderer& renderer, std::string targetName, int w, int h,
                                               int targetFormat)
    : name(std::move(targetName)), width(w), height(h), format(targetFormat), m_renderer(renderer),
      m_texture(renderer, "__memory", static_cast<u32>(w), static_cast<u32>(h), 4)
{
}

void cRecordingRenderTarget::Release()
{
    --references;
    m_renderer.Record(Line("ReleaseRenderTarget", name));
}

void cRecordingQuery::Release()
{
    --references;
    m_renderer.Record(Line("ReleaseQuery", name));
}

// Scripted results are handed out first, oldest first, and each is removed; once they run out,
// every call returns result. With scriptedResults {0, 5} and result 1, successive calls give 0, 5,
// 1, 1.
u32 cRecordingQuery::GetResult()
{
    m_renderer.Record(Line("GetResult", name));
    if (!scriptedResults.empty()) {
        const u32 next = scriptedResults.front();
        scriptedResults.erase(scriptedResults.begin());
        return next;
    }
    return result;
}

// Begin and End only record; nothing is counted between them.
void cRecordingQuery::Begin()
{
    m_renderer.Record(Line("Begin", name));
}

void cRecordingQuery::End()
{
    m_renderer.Record(Line("End", name));
}

// --- renderer ---

cRecordingRenderer::cRecordingRenderer() : m_previous(g_pRenderer)
{
    // All matrix modes start at identity, so GetTransform before any SetTransform returns
    // identity.
    for (sMatrix4& transform : m_transforms)
        transform = sMatrix4::Identity();
    g_pRenderer = this;
}

// Restores the earlier renderer only while this one is still current. If A is built and then B,
// destroying B restores A, and destroying A then restores the one before it. If A is destroyed
// first, g_pRenderer stays B.
cRecordingRenderer::~cRecordingRenderer()
{
    if (g_pRenderer == this)
        g_pRenderer = m_previous;
}

// Plain prefix match on the recorded text: "Set" matches SetTexture and SetBlendMode lines alike,
// and an empty prefix returns every line in order.
std::vector<std::string> cRecordingRenderer::CallsStartingWith(const std::string& prefix) const
{
    std::vector<std::string> found;
    for (const std::string& call : calls) {
        if (call.compare(0, prefix.size(), prefix) == 0)
            found.push_back(call);
    }
    return found;
}

// Finds the name by comparing addresses against each owned list in turn, and a render target also
// answers for its embedded texture as name.texture. Pointers it does not own give unknown, and
// null gives null. The search is linear in the number of resources.
std::string cRecordingRenderer::NameOf(const void* resource) const
{
    if (!resource)
        return "null";
    for (const auto& t : textures)
        if (t.get() == resource)
            return t->GetName();
    for (const auto& b : vertexBuffers)
        if (b.get() == resource)
            return b->name;
    for (const auto& b : indexBuffers)
        if (b.get() == resource)
            return b->name;
    for (const auto& s : shaders)
        if (s.get() == resource)
            return s->GetName();
    for (const auto& r : renderTargets) {
        if (r.get() == resource)
            return r->name;
        if (r->GetTexture() == resource)
            return r->name + ".texture";
    }
    for (const auto& q : queries)
        if (q.get() == resource)
            return q->name;
    return "unknown";
}

// Lists resources in a fixed order: textures, vertex buffers, index buffers, shaders, render
// targets, then queries. Within each group they appear in creation order.
std::vector<std::string> cRecordingRenderer::Unreleased() const
{
    std::vector<std::string> out;
    AddUnreleased<cRecordingTexture>(out, textures, [](cRecordingTexture& t) { return t.GetName(); });
    AddUnreleased<cRecordingVertexBuffer>(out, vertexBuffers, [](cRecordingVertexBuffer& b) { return b.name; });
    AddUnreleased<cRecordingIndexBuffer>(out, indexBuffers, [](cRecordingIndexBuffer& b) { return b.name; });
    AddUnreleased<cRecordingShader>(out, shaders, [](cRecordingShader& s) { return s.GetName(); });
    AddUnreleased<cRecordingRenderTarget>(out, renderTargets, [](cRecordingRenderTarget& r) { return r.name; });
    AddUnreleased<cRecordingQuery>(out, queries, [](cRecordingQuery& q) { return q.name; });
    return out;
}

// Stores the matrix for GetTransform. The recorded line carries only the call name, not the
// values.
void cRecordingRenderer::SetProjectionMatrix(const sMatrix4& matrix)
{
    m_transforms[MATRIX_PROJECTION] = matrix;
    Record("SetProjectionMatrix");
}

// Records the parameters but changes no stored matrix, so GetTransform is unaffected by this call.
void cRecordingRenderer::SetProjection(int mode, int w, int h, double zNear, double zFar, double aspect, double fov)
{
    Record(Line("SetProjection", mode, w, h, zNear, zFar, aspect, fov));
}

void cRecordingRenderer::SetOrthographicProjection(double left, double bottom, double right, double top,
                                                   double zNear, double zFar)
{
    Record(Line("SetOrthographicProjection", left, bottom, right, top, zNear, zFar));
}

// Viewports are never owned here, so a non-null viewport records as unknown.
void cRecordingRenderer::SetCurrentViewport(IViewport* viewport)
{
    Record(Line("SetCurrentViewport", NameOf(viewport)));
}

void cRecordingRenderer::SetViewport(int x, int y, int w, int h)
{
    Record(Line("SetViewport", x, y, w, h));
}

void cRecordingRenderer::SetTransform(int mode, const sMatrix4& matrix, bool multiply)
{
    SetTransform(mode, matrix.m, multiply);
}

// Records the call first, even for an out-of-range mode, which then changes nothing. A null matrix
// counts as identity. With multiply set, the given matrix goes on the left of the current one
// (given * current); otherwise it replaces it.
void cRecordingRenderer::SetTransform(int mode, const float matrix[16], bool multiply)
{
    Record(Line("SetTransform", mode) + " " + Floats(matrix, 16) + " " + Text(multiply));
    if (mode < 0 || mode >= kMatrixModeCount)
        return;
    sMatrix4 given = sMatrix4::Identity();
    if (matrix)
        std::memcpy(given.m, matrix, sizeof(given.m));
    m_transforms[mode] = multiply ? given * m_transforms[mode] : given;
}

// Setters that have a matching getter store the value before recording; the others only record.
void cRecordingRenderer::SetAlphaTest(eCompareFunc func, float ref)
{
    m_alphaFunc = func;
    Record(Line("SetAlphaTest", func, ref));
}

void cRecordingRenderer::SetBlendMode(eBlendFactor src, eBlendFactor dst)
{
    m_src = src;
    m_dst = dst;
    Record(Line("SetBlendMode", src, dst));
}

void cRecordingRenderer::SetBlendColor(float r, float g, float b, float a)
{
    Record(Line("SetBlendColor", r, g, b, a));
}

void cRecordingRenderer::SetFillMode(int mode)
{
    m_fillMode = mode;
    Record(Line("SetFillMode", mode));
}

void cRecordingRenderer::SetCullMode(eCullMode mode)
{
    m_cullMode = mode;
    Record(Line("SetCullMode", mode));
}

void cRecordingRenderer::SetClearColor(const sColor& color)
{
    m_clearColor = color;
    Record(Line("SetClearColor", color));
}

void cRecordingRenderer::SetDepthWrite(bool enable)
{
    m_depthWrite = enable;
    Record(Line("SetDepthWrite", enable));
}

void cRecordingRenderer::SetColorWrite(bool enable)
{
    Record(Line("SetColorWrite", enable));
}

void cRecordingRenderer::SetTexture(ITexture* texture, int stage)
{
    // Resources are named through NameOf, so the line shows a file or generated name, such as
    // "SetTexture rt0.texture 0".
    Record(Line("SetTexture", NameOf(texture), stage));
}

void cRecordingRenderer::SetMaterial(IMaterial* material)
{
    Record(Line("SetMaterial", NameOf(material)));
}

void cRecordingRenderer::SetShader(IShader* shader)
{
    Record(Line("SetShader", NameOf(shader)));
}

void cRecordingRenderer::SetRenderTarget(IRenderTarget* target)
{
    Record(Line("SetRenderTarget", NameOf(target)));
}

void cRecordingRenderer::SetCamera(scene::ICamera* camera, bool setProjection)
{
    // The camera is not looked up; the line shows only camera or null.
    Record(Line("SetCamera", camera ? "camera" : "null", setProjection));
}

void cRecordingRenderer::SetVertexBuffer(IVertexBuffer* buffer)
{
    Record(Line("SetVertexBuffer", NameOf(buffer)));
}

void cRecordingRenderer::SetIndexBuffer(IIndexBuffer* buffer)
{
    Record(Line("SetIndexBuffer", NameOf(buffer)));
}

void cRecordingRenderer::SetFogMode(eFogMode mode)
{
    m_fogMode = mode;
    Record(Line("SetFogMode", mode));
}

void cRecordingRenderer::SetFogColor(int param, const float rgba[4])
{
    Record(Line("SetFogColor", param) + " " + Floats(rgba, 4));
}

void cRecordingRenderer::SetFogParameter(int param, float value)
{
    Record(Line("SetFogParameter", param, value));
}

void cRecordingRenderer::SetClipPlane(int index, int enable, const float plane[4])
{
    Record(Line("SetClipPlane", index, enable) + " " + Floats(plane, 4));
}

void cRecordingRenderer::SetScissor(bool enable, const float rect[4])
{
    Record(Line("SetScissor", enable) + " " + Floats(rect, 4));
}

void cRecordingRenderer::SetScissor(bool enable, int x, int y, int w, int h)
{
    Record(Line("SetScissor", enable, x, y, w, h));
}

void cRecordingRenderer::SetStencilTest(bool enable)
{
    Record(Line("SetStencilTest", enable));
}

void cRecordingRenderer::SetStencilFunc(eCompareFunc func, int ref, u32 mask)
{
    Record(Line("SetStencilFunc", func, ref, mask));
}

void cRecordingRenderer::SetStencilOp(eStencilOp fail, eStencilOp depthFail, eStencilOp pass)
{
    Record(Line("SetStencilOp", fail, depthFail, pass));
}

void cRecordingRenderer::SetStencilMask(u32 mask)
{
    Record(Line("SetStencilMask", mask));
}

void cRecordingRenderer::SetDepthFunc(eCompareFunc func)
{
    Record(Line("SetDepthFunc", func));
}

void cRecordingRenderer::SetPointSize(float size)
{
    Record(Line("SetPointSize", size));
}

void cRecordingRenderer::SetLighting(bool enable)
{
    Record(Line("SetLighting", enable));
}

void cRecordingRenderer::EnableLight(int index, bool enable)
{
    Record(Line("EnableLight", index, enable));
}

void cRecordingRenderer::SetLight(int index, const sLightDesc* desc)
{
    // A null description is recorded as null; otherwise only type, position and direction are
    // written.
    if (!desc) {
        Record(Line("SetLight", index, "null"));
        return;
    }
    Record(Line("SetLight", index, desc->type, desc->position, desc->direction));
}

void cRecordingRenderer::SetTextureFiltration(int filtration)
{
    Record(Line("SetTextureFiltration", filtration));
}

void cRecordingRenderer::SetTextureAnisotropy(int anisotropy)
{
    Record(Line("SetTextureAnisotropy", anisotropy));
}

void cRecordingRenderer::SetTextureQuality(int level)
{
    Record(Line("SetTextureQuality", level));
}

void cRecordingRenderer::CalculateFrustum(scene::cFrustum*)
{
    Record("CalculateFrustum");
}

void cRecordingRenderer::GetTransform(int mode, float out[16])
{
    // An out-of-range mode leaves out untouched.
    if (mode >= 0 && mode < kMatrixModeCount)
        std::memcpy(out, m_transforms[mode].m, sizeof(m_transforms[mode].m));
}

void cRecordingRenderer::GetViewport(int out[4])
{
    // Reports the public width and height fields, not what SetViewport last received.
    out[0] = 0;
    out[1] = 0;
    out[2] = width;
    out[3] = height;
}

void cRecordingRenderer::Project(sVector3& out, const sVector3& world)
{
    // Ignores the world point and returns projectResult, which a test sets to steer code that
    // projects.
    Record(Line("Project", world));
    out = projectResult;
}

void cRecordingRenderer::PushTransform(int mode)
{
    Record(Line("PushTransform", mode));
    // Each mode has its own stack, so pushing one mode does not affect the others.
    if (mode >= 0 && mode < kMatrixModeCount)
        m_stacks[mode].push_back(m_transforms[mode]);
}

void cRecordingRenderer::PopTransform(int mode)
{
    Record(Line("PopTransform", mode));
    // Popping an empty stack still records the call and leaves the current matrix as it is.
    if (mode >= 0 && mode < kMatrixModeCount && !m_stacks[mode].empty()) {
        m_transforms[mode] = m_stacks[mode].back();
        m_stacks[mode].pop_back();
    }
}

void cRecordingRenderer::BeginFrame(const sColor& color)
{
    Record(Line("BeginFrame", color));
}

void cRecordingRenderer::BeginFrame()
{
    Record("BeginFrame");
}

void cRecordingRenderer::EndFrame()
{
    Record("EndFrame");
}

void cRecordingRenderer::RenderAxes(const sVector3& origin, float length)
{
    Record(Line("RenderAxes", origin, length));
}

void cRecordingRenderer::RenderBox(const sAABB* box, const sColor& color, bool axes)
{
    Record(Line("RenderBox", Box(box), color, axes));
}

void cRecordingRenderer::RenderSolidBox(const sAABB* box, const sColor& color)
{
    Record(Line("RenderSolidBox", Box(box), color));
}

void cRecordingRenderer::RenderRect2D(ITexture* texture, const float rect[4], const float uv[4], const sColor& color)
{
    Record(Line("RenderRect2D", NameOf(texture)) + " " + Floats(rect, 4) + " " + Floats(uv, 4) + " " + Text(color));
}

void cRecordingRenderer::RenderLine2D(const sVector2& a, const sVector2& b, const sColor& color)
{
    Record(Line("RenderLine2D", a, b, color));
}

void cRecordingRenderer::RenderTriangle2D(const sVector2& a, const sVector2& b, const sVector2& c,
                                          const sColor& color)
{
    Record(Line("RenderTriangle2D", a, b, c, color));
}

void cRecordingRenderer::RenderLine3D(const sVector3& a, const sVector3& b, const sColor& color)
{
    Record(Line("RenderLine3D", a, b, color));
}

void cRecordingRenderer::RenderTriangle3D(ITexture* texture, const sVector3& a, const sVector3& b, const sVector3& c,
                                          const sColor& color)
{
    Record(Line("RenderTriangle3D", NameOf(texture), a, b, c, color));
}

void cRecordingRenderer::RenderQuad3D(ITexture* texture, const sVector3 corners[4], const float uv[4],
                                      const sColor& color)
{
    Record(Line("RenderQuad3D", NameOf(texture), corners[0], corners[1], corners[2], corners[3]) + " " +
           Floats(uv, 4) + " " + Text(color));
}

void cRecordingRenderer::RenderPrimitives(ePrimitiveType type, int startVertex, int vertexCount)
{
    Record(Line("RenderPrimitives", type, startVertex, vertexCount));
}

void cRecordingRenderer::RenderIndexedPrimitivesRange(ePrimitiveType type, int ignored, int startIndex,
                                                      int vertexCount, int indexCount)
{
    Record(Line("RenderIndexedPrimitivesRange", type, ignored, startIndex, vertexCount, indexCount));
}

void cRecordingRenderer::RenderIndexedPrimitives(ePrimitiveType type, int ignored, int vertexCount, int indexCount)
{
    Record(Line("RenderIndexedPrimitives", type, ignored, vertexCount, indexCount));
}

void cRecordingRenderer::RenderBezier2(const sVector3 points[3], int segments)
{
    Record(Line("RenderBezier2", points[0], points[1], points[2], segments));
}

void cRecordingRenderer::RenderBezier3(const sVector3 points[4], int segments)
{
    Record(Line("RenderBezier3", points[0], points[1], points[2], points[3], segments));
}

IVertexBuffer* cRecordingRenderer::CreateVertexBuffer(eBufferUsage usage, const sVertexElement* format, u32 stride,
                                                      u32 sizeBytes)
{
    // Names come from the count of buffers created so far, so the first is vb0. While buffersFail
    // is set, the name is recorded but no buffer is kept, so the next attempt records the same
    // name again.
    const std::string name = "vb" + std::to_string(vertexBuffers.size());
    Record(Line("CreateVertexBuffer", name, usage, stride, sizeBytes));
    if (buffersFail)
        return nullptr;
    return Owned(vertexBuffers,
                 std::make_unique<cRecordingVertexBuffer>(*this, name, usage, format, stride, sizeBytes));
}

IIndexBuffer* cRecordingRenderer::CreateIndexBuffer(eBufferUsage usage, eDataType type, u32 sizeBytes)
{
    const std::string name = "ib" + std::to_string(indexBuffers.size());
    Record(Line("CreateIndexBuffer", name, usage, type, sizeBytes));
    if (buffersFail)
        return nullptr;
    return Owned(indexBuffers, std::make_unique<cRecordingIndexBuffer>(*this, name, usage, type, sizeBytes));
}

// Materials, cube maps, fonts and viewports are recorded but never created, so callers get null
// for them.
IMaterial* cRecordingRenderer::CreateMaterial()
{
    Record("CreateMaterial");
    return nullptr;
}

ITexture2D* cRecordingRenderer::CreateTexture(const u8* pixels, u32 w, u32 h, u32 bytesPerPixel)
{
    Record(Line("CreateTexture", "__memory", w, h, bytesPerPixel));
    // Memory textures all share the name __memory and skip the cache, so each call makes a new
    // object.
    auto* texture = Owned(textures, std::make_unique<cRecordingTexture>(*this, "__memory", w, h, bytesPerPixel));
    // Copies w * h * bytesPerPixel bytes from pixels; a null pointer leaves the texture
    // zero-filled.
    if (pixels)
        std::memcpy(texture->pixels.data(), pixels, texture->pixels.size());
    return texture;
}

ITexture2D* cRecordingRenderer::CreateTexture(const std::string& file)
{
    Record(Line("CreateTexture", file));
    // A missing file is recorded and gives null without touching the cache.
    if (missingFiles.count(file))
        return nullptr;
    const auto cached = m_textureCache.find(file);
    // A cached texture is shared only while someone still holds it, so loading a.tga twice gives
    // one object with count 2. Once its count reaches zero, the next load creates a fresh 64 by
    // 64, 4-byte texture and the cache points at it; the old object stays in textures.
    if (cached != m_textureCache.end() && cached->second->references > 0) {
        cached->second->AddRef();
        return cached->second;
    }
    auto* texture = Owned(textures, std::make_unique<cRecordingTexture>(*this, file, 64, 64, 4));
    m_textureCache[file] = texture;
    return texture;
}

ITextureCube* cRecordingRenderer::CreateTextureCube(const std::string& file)
{
    Record(Line("CreateTextureCube", file));
    return nullptr;
}

IFont* cRecordingRenderer::CreateFont(const std::string& file)
{
    Record(Line("CreateFont", file));
    return nullptr;
}

IShader* cRecordingRenderer::CreateShader(const std::string& name, const std::vector<std::string>&,
                                          const std::vector<std::string>&)
{
    // The define lists are dropped, so this records as "CreateShaderFromFile name [] []" and
    // shares the file cache.
    return CreateShaderFromFile(name, "", "");
}

IShader* cRecordingRenderer::CreateShaderFromFile(const std::string& file, const std::string& vertexDefines,
                                                  const std::string& fragmentDefines)
{
    // Defines are recorded in brackets but are not part of the cache key. Two loads of one file
    // with different defines return the same shader while it is held.
    Record(Line("CreateShaderFromFile", file, "[" + vertexDefines + "]", "[" + fragmentDefines + "]"));
    if (missingFiles.count(file))
        return nullptr;
    const auto cached = m_shaderCache.find(file);
    if (cached != m_shaderCache.end() && cached->second->references > 0) {
        cached->second->AddRef();
        return cached->second;
    }
    auto* shader = Owned(shaders, std::make_unique<cRecordingShader>(*this, file));
    m_shaderCache[file] = shader;
    return shader;
}

IRenderTarget* cRecordingRenderer::CreateRenderTarget(int w, int h, eRenderTargetFormat format, int ignored)
{
    // Targets are named rt0, rt1 and so on by count; a failing call records the name but keeps
    // nothing.
    const std::string name = "rt" + std::to_string(renderTargets.size());
    Record(Line("CreateRenderTarget", name, w, h, format, ignored));
    if (renderTargetsFail)
        return nullptr;
    return Owned(renderTargets, std::make_unique<cRecordingRenderTarget>(*this, name, w, h, format));
}

IOcclusionQuery* cRecordingRenderer::CreateOcclusionQuery()
{
    // Query names follow the same counting rule as buffers, so a failed attempt leaves the next
    // one with the same name.
    const std::string name = "query" + std::to_string(queries.size());
    Record(Line("CreateOcclusionQuery", name));
    if (queriesFail)
        return nullptr; // as the renderer does on a device without queries
    return Owned(queries, std::make_unique<cRecordingQuery>(*this, name));
}

IViewport* cRecordingRenderer::CreateViewport(HWND)
{
    Record("CreateViewport");
    return nullptr;
}

} // namespace quorbeltest
