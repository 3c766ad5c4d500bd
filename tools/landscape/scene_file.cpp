/*
 * Builds the ".scene" text by appending formatted lines to one string. cSceneText wraps
 * printf-style formatting, and one writer per section emits a brace-delimited block. Every section
 * except the meshes ends with a blank line. MakeSceneText calls the writers in a fixed order:
 * environment, paths, entities, meshes. Nesting is shown by one tab per level, and floating values
 * are written with four decimals unless a constant is given.
 */
#include "landscape/scene_file.h"

#include <array>
#include <cstdarg>
#include <cstdio>

#include "content_common/landscape_style.h"

namespace quorbel::tools {

namespace {

class cSceneText {
public:
    // The format attribute lets the compiler check the arguments; argument 1 is the implicit this.
    void Line(const char* format, ...) __attribute__((format(printf, 2, 3)))
    {
        char buffer[512];
        va_list args;
        va_start(args, format);
        // vsnprintf truncates anything past 511 characters, so longer lines lose their end.
        std::vsnprintf(buffer, sizeof(buffer), format, args);
        va_end(args);
        m_Text += buffer;
        m_Text += '\n';
    }
    void Key(const sBezier& b)
    {
        // The points go out in the struct's order p0, c1, p3, c2, not p0, c1, c2, p3.
        Line("\t\t\t%.4f, %.4f, %.4f, %.4f, %.4f, %.4f, %.4f, %.4f, %.4f, %.4f, %.4f, %.4f", b.p0.x, b.p0.y, b.p0.z,
             b.c1.x, b.c1.y, b.c1.z, b.p3.x, b.p3.y, b.p3.z, b.c2.x, b.c2.y, b.c2.z);
    }
    const std::string& Text() const { return m_Text; }

private:
    std::string m_Text;
};

void Environment(cSceneText& out)
{
    out.Line("environment {");
    out.Line("\tfog {");
    out.Line("\t\tdensity\t0.0065");
    out.Line("\t\tcolor\t(%.2f, %.2f, %.2f)", style::kFogColour.r, style::kFogColour.g, style::kFogColour.b);
    out.Line("\t}");
    out.Line("\tsounds {");
    out.Line("\t\tambient\t\"data/sounds/ambient.ogg\"");
    out.Line("\t}");
    out.Line("}");
    // Writes an empty line; the "%s" keeps the format string from being empty.
    out.Line("%s", "");
}

void Paths(cSceneText& out, const std::vector<sCameraPath>& paths)
{
    out.Line("paths {");
    for (const sCameraPath& path : paths) {
        out.Line("\tpath \"%s\" {", path.name.c_str());
        // The path parameter advances this much per second.
        out.Line("\t\tcameraSpeed\t%.4f", path.speed);
        out.Line("\t\tcamera {");
        for (const sBezier& b : path.camera)
            out.Key(b);
        out.Line("\t\t}");
        out.Line("\t\ttarget {");
        for (const sBezier& b : path.target)
            out.Key(b);
        out.Line("\t\t}");
        out.Line("\t}");
    }
    out.Line("}");
    out.Line("%s", "");
}

void Sound(cSceneText& out, const char* file, const sVec3f& at, f32 volume, f32 maxDistance)
{
    out.Line("\tsound {");
    out.Line("\t\tsource\t\"%s\"", file);
    out.Line("\t\tposition\t(%.4f, %.4f, %.4f)", at.x, at.y, at.z);
    out.Line("\t\tvolume\t%.4f", volume);
    out.Line("\t\tpitch\t1.0");
    out.Line("\t\trolloff\t1.0");
    out.Line("\t\tmaxDistance\t%.4f", maxDistance);
    out.Line("\t\tlooped\ttrue");
    out.Line("\t}");
}

void Entities(cSceneText& out, const sIslandSites& sites)
{
    out.Line("entities {");
    out.Line("\tsky {");
    out.Line("\t\tposition\t(0.0, 0.0, 0.0)");
    out.Line("\t\tyOffset\t%.4f", style::kSkyYOffset);
    for (const char* face : {"left", "right", "front", "back", "top"})
        out.Line("\t\t%s\t\"data/textures/sky/%s.tga\"", face, face);
    out.Line("\t}");

    out.Line("\twater {");
    // The water is placed at (128, 128), the centre of the 256-unit terrain made in main.cpp.
    out.Line("\t\tposition\t(128.0, %.4f, 128.0)", style::kWaterLevel);
    out.Line("\t\tcolor\t(%.4f, %.4f, %.4f)", style::kWaterColour.r, style::kWaterColour.g, style::kWaterColour.b);
    out.Line("\t\tdensity\t0.0800");
    out.Line("\t\tlevel\t%.4f", style::kWaterLevel);
    out.Line("\t\tspeed\t3.0000");
    out.Line("\t}");

    out.Line("\train {");
    out.Line("\t\tposition\t(0.0, 0.0, 0.0)");
    out.Line("\t\ttexture\t\"data/textures/effects/rain.tga\"");
    out.Line("\t\tbillboardSize\t(0.02, 0.45)");
    out.Line("\t\tradius\t14.0");
    out.Line("\t\ttotalBillboards\t220");
    out.Line("\t}");

    // Bound to the camera, the position is the direction towards the sun.
    out.Line("\tlensFlare {");
    out.Line("\t\tposition\t(%.4f, %.4f, %.4f)", style::kSunDirection.x, style::kSunDirection.y, style::kSunDirection.z);
    out.Line("\t\tboundToCamera\ttrue");
    // Ten slots; null slots are skipped but keep their index, so the flares are numbered 0, 2, 3,
    // 5, 6, 7 and 9.
    const std::array<const char*, 10> flares = {"flare_sun", nullptr, "flare_glow", "flare_disc", nullptr,
                                                "flare_ring", "flare_glow", "flare_disc", nullptr, "flare_ring"};
    for (size_t i = 0; i < flares.size(); ++i) {
        if (!flares[i])
            continue;
        out.Line("\t\tflare %zu {", i);
        out.Line("\t\t\ttexture\t\"data/textures/effects/%s.tga\"", flares[i]);
        out.Line("\t\t\tsize\t(64.0, 64.0)");
        out.Line("\t\t}");
    }
    out.Line("\t}");

    // The birds sound is placed 6 units above the cottage ground and the wind 10 above the tower;
    // the water sound is at the jetty's shore end.
    Sound(out, "data/sounds/birds.ogg", sites.cottage + sVec3f{0.0f, 6.0f, 0.0f}, 0.8f, 90.0f);
    Sound(out, "data/sounds/water.wav", sites.jetty, 0.7f, 50.0f);
    Sound(out, "data/sounds/wind.ogg", sites.tower + sVec3f{0.0f, 10.0f, 0.0f}, 0.6f, 80.0f);
    out.Line("}");
    out.Line("%s", "");
}

void Mesh(cSceneText& out, const char* file, const std::array<f32, 16>& m)
{
    out.Line("\tmesh {");
    out.Line("\t\tmesh\t\"%s\"", file);
    out.Line("\t\ttransform\t (%.4f, %.4f, %.4f, %.4f, %.4f, %.4f, %.4f, %.4f, %.4f, %.4f, %.4f, %.4f, %.4f, %.4f, "
             "%.4f, %.4f )",
             m[0], m[1], m[2], m[3], m[4], m[5], m[6], m[7], m[8], m[9], m[10], m[11], m[12], m[13], m[14], m[15]);
    out.Line("\t}");
}

void Meshes(cSceneText& out, const std::vector<sBuilding>& buildings)
{
    out.Line("meshes {");
    for (const sBuilding& building : buildings)
        Mesh(out, building.mesh.c_str(), building.Transform());
    out.Line("}");
}

} // namespace

std::string MakeSceneText(const sIslandSites& sites, const std::vector<sBuilding>& buildings,
                          const std::vector<sCameraPath>& paths)
{
    // Sections are appended in this order and the result is returned as one string.
    cSceneText out;
    Environment(out);
    Paths(out, paths);
    Entities(out, sites);
    Meshes(out, buildings);
    return out.Text();
}

} // namespace quorbel::tools
