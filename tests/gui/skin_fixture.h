/*
 * Builds the fixture for skin painter tests on top of the recording renderer. cRecordingFont
 * measures text at 6 pixels per character and 10 high, and turns each Print and Printf into a
 * recorded call line. cSkinRenderer creates those fonts and returns null for files listed in
 * missingFonts. cSkinTest owns that renderer and a cGUISkin built on it. It also strips the skin's
 * texture folder from recorded lines so expectations can use bare file names.
 */
#pragma once

#include <cstdarg>
#include <cstdio>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "gui/gui_skin.h"
#include "gui_fakes.h"
#include "support/recording_renderer.h"
#include "video/font.h"

namespace testgui {

using namespace quorbel::gui;

// A font 10 pixels high whose glyphs are 6 pixels wide; it writes what it
// prints into the renderer's call list.
class cRecordingFont : public video::IFont
{
public:
    cRecordingFont(quorbeltest::cRecordingRenderer& renderer, std::string name) : m_renderer(renderer), m_name(name) {}

    // This count starts at 1 and Release only decrements it. The renderer's fonts vector owns the
    // object, so a value of 0 means every reference was given back.
    int references = 1;

    void Release() override { --references; }
    void AddRef() override { ++references; }
    const std::string& GetName() override { return m_name; }
    u32 GetHeight() override { return 10; }
    const sColor& GetColor() override { return m_color; }
    video::eBlendFactor GetSrcBlend() override { return video::BLEND_NONE; }
    video::eBlendFactor GetDstBlend() override { return video::BLEND_NONE; }
    // At 6 pixels per character, "OK" is 12 wide and "Sound" is 30.
    float GetTextWidth(const std::string& text) override { return 6.0f * static_cast<float>(text.size()); }
    void GetTextRect(float out[4], const std::string& text) override
    {
        out[0] = out[1] = 0.0f;
        out[2] = GetTextWidth(text);
        out[3] = 10.0f;
    }
    void Reserved(int) override {}
    void SetColor(float r, float g, float b, float a) override { SetColor(sColor(r, g, b, a)); }
    void SetColor(const sColor& color) override { m_color = color; }
    void SetBlendMode(video::eBlendFactor, video::eBlendFactor) override {}
    void Print3D(float, float, float, const char*) override {}
    void Print(float x, float y, const char* text) override { Note("Print", x, y, text); }
    void Printf3D(float, float, float, const char*, ...) override {}
    void Printf(float x, float y, const char* format, ...) override
    {
        char text[256];
        va_list args;
        va_start(args, format);
        // Text is formatted into 256 bytes, and vsnprintf cuts anything longer.
        std::vsnprintf(text, sizeof(text), format, args);
        va_end(args);
        Note("Printf", x, y, text);
    }

private:
    void Note(const char* what, float x, float y, const char* text)
    {
        char line[320];
        // A line looks like Print text 134 227 "OK": the call, the font name, x and y in %g form,
        // and the quoted text.
        std::snprintf(line, sizeof(line), "%s %s %g %g \"%s\"", what, m_name.c_str(), x, y, text);
        m_renderer.Record(line);
    }

    quorbeltest::cRecordingRenderer& m_renderer;
    std::string m_name;
    sColor m_color;
};

// The recording renderer with fonts. Fonts named in missingFonts fail.
class cSkinRenderer : public quorbeltest::cRecordingRenderer
{
public:
    std::set<std::string> missingFonts;
    std::vector<std::unique_ptr<cRecordingFont>> fonts;

    video::IFont* CreateFont(const std::string& file) override
    {
        Record("CreateFont " + file);
        // The request is recorded before the check, so a missing font still appears in the call
        // list.
        if (missingFonts.count(file))
            return nullptr;
        // Fonts loaded from a RadioStars file are named caption, and all others text; recorded
        // print lines carry this name.
        const std::string name = file.find("RadioStars") != std::string::npos ? "caption" : "text";
        fonts.push_back(std::make_unique<cRecordingFont>(*this, name));
        return fonts.back().get();
    }
};

// A recording renderer installed as the engine's, and the calls it got
// with the skin's folder left out of texture names.
class cSkinTest : public cWindowTest
{
protected:
    std::vector<std::string> Calls() const
    {
        static const std::string folder = "data/textures/gui/default/";
        std::vector<std::string> calls;
        for (std::string line : renderer.calls) {
            // Every occurrence of the folder is erased from each line, leaving names such as
            // Window.tga.
            for (size_t at = line.find(folder); at != std::string::npos; at = line.find(folder))
                line.erase(at, folder.size());
            calls.push_back(line);
        }
        return calls;
    }
    // Loads the skin from the recording renderer and forgets the load calls.
    void LoadSkin()
    {
        // The load calls are recorded too, so they are cleared to keep each test's list to the
        // drawing it does.
        skin.LoadTextures();
        skin.LoadFonts();
        renderer.calls.clear();
    }

    // This is declared before skin, so it is built before the skin receives its address and
    // destroyed after the skin.
    cSkinRenderer renderer;
    gui::cGUISkin skin{&renderer};
};

} // namespace testgui
