/*
 * Places the island's buildings and answers distance questions about each one's oriented box.
 * PlaceBuildings pairs mesh paths with sites and angles, then scans each generated mesh's vertex
 * blocks for local bounds, so the meshes must already exist below root. Distance and AwayFrom turn
 * a world point into the building's frame through the rotation in Transform and measure it against
 * the box; AwayFrom then turns the result back into a world direction.
 */
#include "landscape/buildings.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace quorbel::tools {

namespace {

// The point in the building's own frame (the placement is a turn about y).
sVec3f Local(const sBuilding& building, const sVec3f& point)
{
    // The rotation is orthonormal, so dotting with its columns 0-2, 4-6 and 8-10 undoes the turn.
    const std::array<f32, 16> m = building.Transform();
    const sVec3f d = point - building.at;
    return {Dot(d, {m[0], m[1], m[2]}), Dot(d, {m[4], m[5], m[6]}), Dot(d, {m[8], m[9], m[10]})};
}

// From the nearest point of the box to the local point.
sVec3f OutOfBox(const sBuilding& building, const sVec3f& local)
{
    // Clamping each coordinate gives the box's nearest point, so the difference is zero inside the
    // box.
    return local - sVec3f{std::clamp(local.x, building.min.x, building.max.x),
                          std::clamp(local.y, building.min.y, building.max.y),
                          std::clamp(local.z, building.min.z, building.max.z)};
}

std::string ReadText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot be read");
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace

std::array<f32, 16> sBuilding::Transform() const
{
    const f32 c = std::cos(angle), s = std::sin(angle);
    // Column-major turn about y with the translation in 12 to 14; angle 0 gives the identity
    // rotation.
    return {c, 0, -s, 0, 0, 1, 0, 0, s, 0, c, 0, at.x, at.y, at.z, 1};
}

f32 sBuilding::Distance(const sVec3f& point) const
{
    const sVec3f out = OutOfBox(*this, Local(*this, point));
    return std::sqrt(Dot(out, out));
}

sVec3f sBuilding::AwayFrom(const sVec3f& point) const
{
    const sVec3f local = Local(*this, point);
    sVec3f out = OutOfBox(*this, local);
    // Inside the box, or straight above or below it, the offset has no horizontal part, so the
    // direction from the box centre is used, and failing that local +x.
    if (std::hypot(out.x, out.z) < 1e-4f)
        out = local - (min + max) * 0.5f;
    if (std::hypot(out.x, out.z) < 1e-4f)
        out = {1.0f, 0.0f, 0.0f};
    const std::array<f32, 16> m = Transform();
    // Only the horizontal parts are turned back, so y is always 0.
    return Normalized({out.x * m[0] + out.z * m[8], 0.0f, out.x * m[2] + out.z * m[10]});
}

void MeshBounds(const std::string& text, sVec3f& min, sVec3f& max)
{
    std::istringstream in(text);
    std::string word;
    size_t vertices = 0;
    // The bounds start inverted so that the first vertex sets both.
    min = {1e30f, 1e30f, 1e30f};
    max = min * -1.0f;
    // Every word other than "vertices" is skipped; after it come a count, "{" and three numbers
    // per vertex.
    while (in >> word) {
        if (word != "vertices")
            continue;
        size_t count = 0;
        std::string brace;
        if (!(in >> count >> brace) || brace != "{")
            throw std::runtime_error("mesh: a vertex block without its count and brace");
        for (size_t i = 0; i < count; ++i) {
            sVec3f p;
            if (!(in >> p.x >> p.y >> p.z))
                throw std::runtime_error("mesh: a vertex block shorter than its count");
            min = {std::min(min.x, p.x), std::min(min.y, p.y), std::min(min.z, p.z)};
            max = {std::max(max.x, p.x), std::max(max.y, p.y), std::max(max.z, p.z)};
        }
        vertices += count;
    }
    if (vertices == 0)
        throw std::runtime_error("mesh: no vertices");
}

std::vector<sBuilding> PlaceBuildings(const sIslandSites& sites, const std::string& root)
{
    const std::string folder = "data/meshes/buildings/";
    std::vector<sBuilding> buildings = {{folder + "cottage.mesh", 0.0f, sites.cottage, {}, {}},
                                        {folder + "tower.mesh", 0.3f, sites.tower, {}, {}},
                                        {folder + "boathouse.mesh", sites.jettyAngle, sites.boathouse, {}, {}},
                                        {folder + "jetty.mesh", sites.jettyAngle, sites.jetty, {}, {}}};
    for (sBuilding& building : buildings) {
        const std::string path = root + "/" + building.mesh;
        try {
            MeshBounds(ReadText(path), building.min, building.max);
        } catch (const std::runtime_error& error) {
            // The mesh path is put in front of the error message.
            throw std::runtime_error(path + ": " + error.what());
        }
    }
    return buildings;
}

} // namespace quorbel::tools
