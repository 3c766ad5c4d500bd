/*
 * Records what the screensaver asks of its renderer and fonts as text, one line per call, in a
 * shared tCalls list so that tests can compare the exact sequence. cFakeRenderer owns that list
 * and the textures it hands out by file name. Every font made by its CreateFont or by
 * cTestScreensaver writes into the same list, so font prints interleave with draw calls in the
 * order they happen. cFakeEngine makes RandomInt repeat from a fixed seed, and cFakeSceneManager
 * owns the paths it builds and counts renders. cTestScreensaver hands these members to its base
 * through AttachSubsystems in its constructor.
 */
#pragma once
// Recording fakes of the renderer, fonts, textures, engine, input and scene
// manager, and a screensaver whose parts are those fakes.

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "app_stubs.h"
#include "scene/environment.h"
#include "scene/scene_path.h"
#include "screensaver.h"
#include "support/fake_engine.h"
#include "support/fake_texture.h"
#include "video/camera.h"

namespace apptest {

// What the fakes were asked to do, one line per call.
using tCalls = std::vector<std::string>;

// Output longer than 511 characters is cut short by vsnprintf, so every recorded line stays
// terminated.
inline std::string Format(const char* format, ...)
{
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    return text;
}

using quorbeltest::cFakeTexture;

// Release deletes the object and AddRef does nothing, so each font must have one owner that
// releases it exactly once. Only the four-float SetColor and Print record anything, into a calls
// list the font borrows and that must outlive it.
class cFakeFont final : public IFont
{
public:
    cFakeFont(std::string name, tCalls* calls) : m_name(std::move(name)), m_calls(calls) {}
    void Release() override { delete this; }
    void AddRef() override {}
    const std::string& GetName() override { return m_name; }
    u32 GetHeight() override { return 20; }
    const sColor& GetColor() override { return m_color; }
    eBlendFactor GetSrcBlend() override { return BLEND_SRC_ALPHA; }
    eBlendFactor GetDstBlend() override { return BLEND_ONE_MINUS_SRC_ALPHA; }
    // Ten pixels a character.
    float GetTextWidth(const std::string& text) override { return 10.0f * static_cast<float>(text.size()); }
    void GetTextRect(float out[4], const std::string&) override { out[0] = out[1] = out[2] = out[3] = 0.0f; }
    void Reserved(int) override {}
    void SetColor(float r, float g, float b, float a) override
    {
        m_color = sColor(r, g, b, a);
        m_calls->push_back(Format("font colour %.2f %.2f %.2f %.2f", r, g, b, a));
    }
    void SetColor(const sColor& color) override { m_color = color; }
    void SetBlendMode(eBlendFactor, eBlendFactor) override {}
    void Print3D(float, float, float, const char*) override {}
    void Print(float x, float y, const char* text) override
    {
        m_calls->push_back(Format("print %g %g '%s'", x, y, text));
    }
    void Printf3D(float, float, float, const char*, ...) override {}
    // Formats into 256 bytes and then goes through Print, so a Printf records the same "print"
    // line as the matching Print call, cut to 255 characters.
    void Printf(float x, float y, const char* format, ...) override
    {
        char text[256];
        va_list args;
        va_start(args, format);
        std::vsnprintf(text, sizeof(text), format, args);
        va_end(args);
        Print(x, y, text);
    }

private:
    std::string m_name;
    tCalls* m_calls;
    sColor m_color;
};

class cFakeRenderer final : public cStubRenderer
{
public:
    tCalls calls;
    std::vector<std::unique_ptr<cFakeTexture>> textures;
    bool pixelShaders = true;

    // A texture that CreateTexture hands out for that file.
    cFakeTexture* AddTexture(const std::string& file, u32 width, u32 height)
    {
        textures.push_back(std::make_unique<cFakeTexture>(file, width, height, 0));
        return textures.back().get();
    }

    // A null texture logs as "none", so unbinding stage 0 records "texture none 0".
    static std::string Name(ITexture* texture) { return texture ? texture->GetName() : "none"; }

    void BeginFrame() override { calls.push_back("begin frame"); }
    void BeginFrame(const sColor& color) override
    {
        calls.push_back(Format("begin frame %d %d %d", color.r, color.g, color.b));
    }
    void EndFrame() override { calls.push_back("end frame"); }
    void SetProjection(int mode, int width, int height, double zNear, double zFar, double aspect, double fov) override
    {
        calls.push_back(Format("projection %d %d %d %g %g %g %g", mode, width, height, zNear, zFar, aspect, fov));
    }
    void SetProjectionMatrix(const sMatrix4&) override { calls.push_back("projection matrix"); }
    void SetBlendMode(eBlendFactor src, eBlendFactor dst) override { calls.push_back(Format("blend %d %d", src, dst)); }
    void SetDepthWrite(bool enable) override { calls.push_back(Format("depth write %d", enable)); }
    void SetFillMode(int mode) override { calls.push_back(Format("fill %d", mode)); }
    void SetTexture(ITexture* texture, int stage) override
    {
        calls.push_back(Format("texture %s %d", Name(texture).c_str(), stage));
    }
    void SetCamera(ICamera*, bool) override { calls.push_back("camera"); }
    void SetTransform(int mode, const float matrix[16], bool) override
    {
        // Only whether a matrix was passed is logged, never its contents, and a null pointer is
        // labelled "identity".
        calls.push_back(Format("transform %d %s", mode, matrix ? "matrix" : "identity"));
    }
    void RenderAxes(const sVector3&, float) override { calls.push_back("axes"); }
    void RenderRect2D(ITexture* texture, const float rect[4], const float uv[4], const sColor& color) override
    {
        calls.push_back(Format("rect %s %g %g %g %g uv %g %g %g %g colour %d %d %d %d", Name(texture).c_str(), rect[0],
                               rect[1], rect[2], rect[3], uv[0], uv[1], uv[2], uv[3], color.r, color.g, color.b,
                               color.a));
    }
    // Reports support for fragment shaders 2.0 only while pixelShaders is true, and no support for
    // any other feature; clearing pixelShaders makes the renderer look shaderless.
    bool QueryFeature(eRendererFeature feature) override
    {
        return feature == FEATURE_FRAGMENT_SHADERS_2_0 && pixelShaders;
    }
    // Searches by name in insertion order, so the first of two same-named textures wins. An
    // unknown file gives null, as a failed load would. The renderer keeps ownership in textures.
    ITexture2D* CreateTexture(const std::string& file) override
    {
        for (auto& texture : textures)
            if (texture->GetName() == file)
                return texture.get();
        return nullptr;
    }
    // Each call makes a new font that records into this renderer's calls, and whoever receives it
    // must call Release.
    IFont* CreateFont(const std::string& file) override { return new cFakeFont(file, &calls); }
};

using quorbeltest::cFakeInput;

// Whole-number random picks come from a seeded generator.
class cFakeEngine final : public quorbeltest::cFakeEngine
{
public:
    cFakeEngine() { fps = 60.0f; }

    std::mt19937 random{1234};

    // Picks from [min, max) with max excluded, so RandomInt(0, 3) yields 0, 1 or 2. An empty or
    // reversed range returns min. Seed 1234 gives the same sequence on every run.
    int RandomInt(int min, int max) override
    {
        if (max <= min)
            return min;
        return min + static_cast<int>(random() % static_cast<unsigned>(max - min));
    }
};

class cFakeSceneManager final : public cStubSceneManager
{
public:
    // Releases every pointer in paths, including any a test pushed there directly, so each must be
    // safe to release once.
    ~cFakeSceneManager() override
    {
        for (IScenePath* path : paths)
            path->Release();
    }

    // A path through points with that speed; no points makes an empty path.
    cScenePath* AddPath(const std::string& name, f32 speed, std::vector<sVector3> points)
    {
        // Points are added in the order given, and the manager owns the path until its destructor.
        auto* path = new cScenePath;
        path->SetName(name);
        path->SetSpeed(speed);
        for (const sVector3& point : points)
            path->AddPoint(point);
        paths.push_back(path);
        return path;
    }

    IEnvironment* GetEnvironment() override { return &environment; }
    const std::vector<IScenePath*>& GetScenePaths() const override { return paths; }
    // Only counts calls; nothing is drawn or recorded in calls.
    void Render(ICamera*) override { ++renders; }

    std::vector<IScenePath*> paths;
    cEnvironment environment;
    int renders = 0;
};

// A screensaver on the fakes, with a camera and the overlay font.
class cTestScreensaver final : public cScreensaver
{
public:
    // The pointer starts at (300, 200), away from the spot KeepThePointerAtTheStart sets. The
    // camera and overlay font are assigned only after AttachSubsystems has run.
    cTestScreensaver() : cScreensaver("/s")
    {
        input.mouse = sVector2(300.0f, 200.0f);
        sScreensaverSubsystems parts;
        parts.engine = &engine;
        parts.renderer = &renderer;
        parts.input = &input;
        parts.sceneManager = &scene;
        AttachSubsystems(parts);
        m_camera = &camera;
        m_overlayFont = new cFakeFont("overlay", &renderer.calls);
    }
    // The camera is released only if m_camera is still set. Members are destroyed after this body,
    // so renderer.calls still exists while ReleaseFonts releases the fonts that record into it.
    ~cTestScreensaver() override
    {
        if (m_camera)
            m_camera->Release();
        ReleaseFonts();
    }

    // The input's pointer where the window put it (client pixels, y up).
    void KeepThePointerAtTheStart() { input.mouse = sVector2(50.0f, static_cast<f32>(engine.GetHeight() - 50)); }

    // The file Shutdown deletes as the extracted archive.
    void SetArchivePath(const std::string& path) { m_archivePath = path; }
    // Reports whether m_camera is still set.
    bool HasCamera() const { return m_camera != nullptr; }

    // Must be called at most once, while the overlay font is set; nulling the member leaves no
    // pointer to the freed font.
    void DropOverlayFont()
    {
        m_overlayFont->Release();
        m_overlayFont = nullptr;
    }

    cFakeEngine engine;
    // Declared after engine and destroyed before it; its calls list lives until every font
    // released in the destructor body is gone.
    cFakeRenderer renderer;
    cFakeInput input;
    cFakeSceneManager scene;
    // Released by Shutdown or by the destructor.
    cCamera& camera = *new cCamera;
};

} // namespace apptest
