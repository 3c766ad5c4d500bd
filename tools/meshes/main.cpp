// Writes the vegetation and building meshes below <output folder>/data/meshes.
#include <cmath>
#include <cstdio>
#include <string>

#include "content_common/generator_main.h"
#include "content_common/landscape_style.h"
#include "meshes/mesh_shapes.h"

namespace quorbel::tools {

namespace {

constexpr f32 kPi = 3.14159265f;
// Node prefixes this to each texture; for example, "vegetation/bark.tga" becomes
// "data/textures/vegetation/bark.tga".
const std::string kTextures = "data/textures/";

// Returns a named node with only its material set; callers add the geometry.
sMeshNodeData Node(const std::string& name, const std::string& texture)
{
    sMeshNodeData node;
    node.name = name;
    node.material = kTextures + texture;
    return node;
}

// scale multiplies every length; random draws come from a cRandom seeded with seed. The branches
// go into the trunk node so they share the bark material.
std::vector<sMeshNodeData> BroadleafTree(u64 seed, f32 scale)
{
    cRandom random(seed);
    sMeshNodeData trunk = Node("trunk", "vegetation/bark.tga");
    // The trunk starts 0.3 below ground and tapers from 0.38 to 0.2 times scale over 8 sides,
    // shaded 0.55 at the base and 0.9 at the top.
    AddTrunk(trunk, {0, -0.3f, 0}, 5.0f * scale, 0.38f * scale, 0.2f * scale, 8, {0.55f, 0.55f, 0.55f}, {0.9f, 0.9f, 0.9f});
    for (s32 i = 0; i < 4; ++i) {
        // Branch i points a quarter turn further than branch i − 1, plus up to 0.8 radians of
        // random offset.
        const f32 a = i * kPi * 0.5f + random.Float(0.0f, 0.8f);
        const sVec3f base{0, 3.6f * scale, 0};
        const sVec3f tip{std::cos(a) * 1.8f * scale, 6.0f * scale, std::sin(a) * 1.8f * scale};
        // A thin slanted branch: a narrow box-like pair of crossed quads.
        const sVec3f mid = (base + tip) * 0.5f, up = (tip - base) * 0.5f;
        // The small z in the reference axis keeps the cross product non-zero even if a branch
        // stood vertical.
        const sVec3f side = Normalized(Cross(up, {0, 1, 0.01f})) * (0.12f * scale);
        AddQuad(trunk, {mid, side, up, Normalized(Cross(side, up)), 0, 0, 0.3f, 1.2f, {0.8f, 0.8f, 0.8f}});
        // The second card's half-width runs along the first card's normal, and its normal is side
        // rescaled to unit length, so the two cards cross at right angles.
        AddQuad(trunk, {mid, Normalized(Cross(side, up)) * (0.12f * scale), up, side * (1.0f / (0.12f * scale)), 0, 0,
                        0.3f, 1.2f, {0.8f, 0.8f, 0.8f}});
    }
    sMeshNodeData crown = Node("crown", "vegetation/leaves.tga");
    // The main crown: 70 cards in an ellipsoid 6.6 × scale up, with radii 2.9, 2.2 and 2.9.
    AddLeafCloud(crown, random, {0, 6.6f * scale, 0}, {2.9f * scale, 2.2f * scale, 2.9f * scale}, 70, 1.25f * scale);
    for (s32 i = 0; i < 4; ++i) {
        // Four smaller clouds of 16 cards each sit at fixed quarter-turn angles, 1.7 × scale out
        // from the trunk and 1 × scale lower than the crown centre.
        const f32 a = i * kPi * 0.5f + 0.4f;
        AddLeafCloud(crown, random, {std::cos(a) * 1.7f * scale, 5.6f * scale, std::sin(a) * 1.7f * scale},
                     {1.6f * scale, 1.3f * scale, 1.6f * scale}, 16, 1.0f * scale);
    }
    return {trunk, crown};
}

std::vector<sMeshNodeData> PineTree(u64 seed, f32 scale)
{
    cRandom random(seed);
    // pine_small uses scale 0.65, giving a height of 7.15.
    const f32 height = 11.0f * scale;
    sMeshNodeData trunk = Node("trunk", "vegetation/bark.tga");
    // The trunk tapers from 0.32 to 0.05 times scale.
    AddTrunk(trunk, {0, -0.3f, 0}, height, 0.32f * scale, 0.05f * scale, 7, {0.5f, 0.5f, 0.5f}, {0.85f, 0.85f, 0.85f});
    sMeshNodeData branches = Node("branches", "vegetation/needles.tga");
    // Whorls are 0.75 × scale apart, starting at 1.8 × scale. At scale 1 this gives 12 whorls, the
    // last at 10.05, since 10.8 is not below 10.7.
    for (f32 y = 1.8f * scale; y < height - 0.3f * scale; y += 0.75f * scale) {
        const f32 t = (y - 1.8f * scale) / (height - 1.8f * scale);
        // Branch length shrinks from 3.2 × scale at the lowest whorl to 0.4 × scale at t = 1; at t
        // = 0.5 it is 1.8 × scale.
        const f32 length = (3.2f - 2.8f * t) * scale;
        const s32 count = 7;
        // A random turn for each whorl keeps the branches of successive whorls from lining up.
        const f32 turn = random.Float(0.0f, 1.0f);
        for (s32 i = 0; i < count; ++i) {
            const f32 a = (i + turn) * 2.0f * kPi / count;
            const sVec3f out{std::cos(a), 0.0f, std::sin(a)};
            const f32 droop = 0.35f;
            // Half-length vector drooping 0.35 per unit outward. With the centre placed one
            // half-length out, each card spans from the trunk axis to the branch tip.
            const sVec3f along = Normalized(out + sVec3f{0, -droop, 0}) * (length * 0.5f);
            const sVec3f centre = sVec3f{0, y, 0} + along;
            const sVec3f across = Normalized(Cross(along, {0, 1, 0})) * (length * 0.28f);
            // Tilts the normal upward, so the cards are lit more like a surface facing the sky.
            const sVec3f normal = Normalized(out + sVec3f{0, 1.2f, 0});
            // Shade runs from 0.6 at the lowest whorl to 1.0 at the top.
            const f32 shade = 0.6f + 0.4f * t;
            const sVec3f colour{shade, shade, shade};
            // Flat needle card and a crossed one standing on the branch.
            AddQuad(branches, {centre, along, across, normal, 0, 0, 1, 1, colour});
            // Uses the same normal, with half-height 0.2 × length and v from 0.2 to 0.8.
            AddQuad(branches, {centre, along, Normalized(Cross(across, along)) * (length * 0.2f), normal, 0, 0.2f, 1, 0.8f, colour});
        }
    }
    // The leader: two crossed cards of the branch texture standing on the
    // trunk's top, lit from above like the top whorl.
    const sVec3f leader{0, 0.6f * scale, 0};
    // Two cards at right angles, 0.3 × scale half-wide, centred 0.2 × scale below the trunk top.
    for (const sVec3f& across : {sVec3f{0.3f * scale, 0, 0}, sVec3f{0, 0, 0.3f * scale}})
        AddQuad(branches, {{0, height - 0.2f * scale, 0}, leader, across, {0, 1, 0}, 0, 0, 1, 1, {1, 1, 1}});
    return {trunk, branches};
}

std::vector<sMeshNodeData> Bush(u64 seed)
{
    cRandom random(seed);
    sMeshNodeData leaves = Node("leaves", "vegetation/bush.tga");
    // A single cloud of 34 cards centred 0.75 above the ground.
    AddLeafCloud(leaves, random, {0, 0.75f, 0}, {1.3f, 0.85f, 1.3f}, 34, 0.75f);
    return {leaves};
}

// Crossed vertical cards standing on the ground; the transparent band at the
// bottom of their texture lies below it.
std::vector<sMeshNodeData> Tuft(const std::string& texture, f32 width, f32 height, s32 cards)
{
    sMeshNodeData node = Node("blades", texture);
    // Enlarges the card so that its part above the transparent band is height tall.
    const f32 card = height / (1.0f - style::kBladeGroundBand);
    // The card top ends 0.05 below height, and the band's share of the card plus that 0.05 sinks
    // below ground.
    const f32 bottom = height - 0.05f - card;
    for (s32 i = 0; i < cards; ++i) {
        // Spreads the cards evenly over a half turn starting at 0.3 radians; with 3 cards they are
        // 60° apart. A card at angle a and one at a + π would lie in the same plane.
        const f32 a = i * kPi / cards + 0.3f;
        const sVec3f right{std::cos(a) * width * 0.5f, 0, std::sin(a) * width * 0.5f};
        // Centred half a card above bottom, so the card spans bottom to bottom + card. The normal
        // points up, so the tuft is lit like the ground.
        AddQuad(node, {{0, bottom + card * 0.5f, 0}, right, {0, card * 0.5f, 0}, {0, 1, 0}, 0, 0, 1, 1,
                       {0.9f, 0.9f, 0.9f}});
    }
    return {node};
}

// Gable roof over x in [-hx, hx], z in [-hz, hz], eaves at `eaves`, ridge along x.
void GableRoof(sMeshNodeData& roof, sMeshNodeData& gables, f32 hx, f32 hz, f32 wallTop, f32 eaves, f32 ridge)
{
    // The roof overhangs the walls by o = 0.4 on every side.
    const f32 o = 0.4f;
    for (f32 side : {-1.0f, 1.0f}) {
        // This vector is perpendicular to the slope: the slope runs (0, ridge − eaves, −side·(hz +
        // o)), and their dot product is zero.
        const sVec3f normal = Normalized({0, hz + o, side * (ridge - eaves)});
        AddPolygon(roof, {{-hx - o, eaves, side * (hz + o)}, {hx + o, eaves, side * (hz + o)}, {hx + o, ridge, 0},
                          {-hx - o, ridge, 0}}, normal, 0.35f);
        // Gable triangles close each end wall from the wall top up to the ridge. Callers pass
        // their wall node here, so the gables take the wall texture.
        AddPolygon(gables, {{side * hx, wallTop, -hz}, {side * hx, wallTop, hz}, {side * hx, ridge, 0}},
                   {side, 0, 0}, 0.25f);
    }
}

std::vector<sMeshNodeData> Cottage()
{
    sMeshNodeData walls = Node("walls", "buildings/plaster.tga");
    sMeshNodeData base = Node("base", "buildings/stone.tga");
    sMeshNodeData roof = Node("roof", "buildings/roof.tga");
    sMeshNodeData wood = Node("wood", "buildings/wood.tga");
    const f32 hx = 3.0f, hz = 2.4f, top = 3.0f;
    // The stone base runs from 1.5 below ground to 0.6 and sticks out 0.1 past the walls.
    AddBox(base, {-hx - 0.1f, -1.5f, -hz - 0.1f}, {hx + 0.1f, 0.6f, hz + 0.1f}, 0.3f);
    AddBox(walls, {-hx, 0.6f, -hz}, {hx, top, hz}, 0.25f);
    GableRoof(roof, walls, hx, hz, top, top - 0.25f, 5.0f);
    // The chimney goes in the stone node, rising from 3.6 to 6.0 through the roof slope.
    AddBox(base, {1.4f, 3.6f, -1.2f}, {2.1f, 6.0f, -0.5f}, 0.3f);
    const sVec3f dark{0.25f, 0.28f, 0.32f};
    // The door is offset 0.02 off the front wall so it does not fight with it for depth. Its
    // half-height of 0.95 around 1.55 spans 0.6 to 2.5, starting at the top of the base.
    AddQuad(wood, {{0, 1.55f, hz + 0.02f}, {0.55f, 0, 0}, {0, 0.95f, 0}, {0, 0, 1}, 0, 0, 0.5f, 1, {0.8f, 0.8f, 0.8f}});
    for (f32 x : {-1.9f, 1.9f})
        AddQuad(wood, {{x, 1.9f, hz + 0.02f}, {0.5f, 0, 0}, {0, 0.45f, 0}, {0, 0, 1}, 0, 0, 0.4f, 0.4f, dark});
    for (f32 z : {-1.0f, 1.0f})
        for (f32 side : {-1.0f, 1.0f})
            AddQuad(wood, {{side * (hx + 0.02f), 1.9f, z}, {0, 0, 0.45f}, {0, 0.45f, 0}, {side, 0, 0}, 0, 0, 0.4f, 0.4f, dark});
    // The back window's right axis points along −x; AddQuad winds it around its −z normal.
    AddQuad(wood, {{0, 1.9f, -hz - 0.02f}, {-0.6f, 0, 0}, {0, 0.45f, 0}, {0, 0, -1}, 0, 0, 0.4f, 0.4f, dark});
    return {base, walls, roof, wood};
}

std::vector<sMeshNodeData> Boathouse()
{
    sMeshNodeData walls = Node("walls", "buildings/wood.tga");
    sMeshNodeData roof = Node("roof", "buildings/roof.tga");
    const f32 hx = 2.2f, hz = 1.8f, top = 2.4f;
    // The walls reach 1.2 below ground; the door, 1.6 wide, spans 0 to 1.8.
    AddBox(walls, {-hx, -1.2f, -hz}, {hx, top, hz}, 0.3f);
    GableRoof(roof, walls, hx, hz, top, top - 0.2f, 3.8f);
    AddQuad(walls, {{0, 0.9f, hz + 0.02f}, {0.8f, 0, 0}, {0, 0.9f, 0}, {0, 0, 1}, 0, 0, 0.6f, 0.6f, {0.3f, 0.25f, 0.2f}});
    return {walls, roof};
}

std::vector<sMeshNodeData> Tower()
{
    sMeshNodeData stone = Node("stone", "buildings/stone.tga");
    sMeshNodeData roof = Node("roof", "buildings/roof.tga");
    const s32 sides = 12;
    const f32 radius = 2.2f, height = 9.0f;
    // A 12-sided stone shaft from −2 to 9, with radius 2.4 at the bottom and 2.2 at the top.
    AddTrunk(stone, {0, -2.0f, 0}, height + 2.0f, radius + 0.2f, radius, sides, {0.8f, 0.8f, 0.8f}, {1, 1, 1});
    for (s32 i = 0; i < sides; ++i) {
        const f32 a0 = 2.0f * kPi * i / sides, a1 = 2.0f * kPi * (i + 1) / sides;
        // Each roof face runs from a ring of radius 2.7 at 8.8 up to the apex at 13, so the roof
        // overhangs the shaft.
        const sVec3f p0{std::cos(a0) * (radius + 0.5f), height - 0.2f, std::sin(a0) * (radius + 0.5f)};
        const sVec3f p1{std::cos(a1) * (radius + 0.5f), height - 0.2f, std::sin(a1) * (radius + 0.5f)};
        const sVec3f apex{0, height + 4.0f, 0};
        const sVec3f normal = Normalized(Cross(apex - p0, p1 - p0)) * -1.0f;
        roof.Add({p0, normal, {1, 1, 1}, 0, 0});
        roof.Add({p1, normal, {1, 1, 1}, 1.5f, 0});
        roof.Add({apex, normal, {1, 1, 1}, 0.75f, 1.6f});
        // Taken after the three adds, so n − 3 to n − 1 are this face's vertices. Indices are u16,
        // which caps a node at 65536 vertices.
        const u16 n = static_cast<u16>(roof.vertices.size());
        roof.Triangle(static_cast<u16>(n - 3), static_cast<u16>(n - 1), static_cast<u16>(n - 2));
    }
    const sVec3f dark{0.2f, 0.22f, 0.25f};
    for (s32 i = 0; i < 4; ++i) {
        // Four window slits at a height of 6.5, each a quarter turn apart, starting 0.26 radians
        // round.
        const f32 a = i * kPi * 0.5f + 0.26f;
        const sVec3f out{std::cos(a), 0, std::sin(a)};
        AddQuad(stone, {out * (radius + 0.03f) + sVec3f{0, 6.5f, 0}, Normalized(Cross({0, 1, 0}, out)) * 0.35f,
                        {0, 0.6f, 0}, out, 0, 0, 0.3f, 0.5f, dark});
    }
    return {stone, roof};
}

std::vector<sMeshNodeData> Jetty()
{
    sMeshNodeData wood = Node("planks", "buildings/wood.tga");
    // The deck is 2 wide and runs 10 along +z from the origin, with its top at 0.
    AddBox(wood, {-1.0f, -0.15f, 0.0f}, {1.0f, 0.0f, 10.0f}, 0.3f);
    // Piles stand at z = 0.5, 3.5, 6.5 and 9.5 on both sides, from −3 up to 0.5 above the deck,
    // darkened to 0.7.
    for (f32 z = 0.5f; z < 10.0f; z += 3.0f)
        for (f32 x : {-0.9f, 0.9f})
            AddBox(wood, {x - 0.12f, -3.0f, z - 0.12f}, {x + 0.12f, 0.5f, z + 0.12f}, 0.3f, {0.7f, 0.7f, 0.7f});
    return {wood};
}

void Write(const std::string& root, const std::string& name, const std::vector<sMeshNodeData>& nodes)
{
    WriteMesh(root + "/data/meshes/" + name, nodes);
}

} // namespace

// The small variants reuse the shape builders with their own seed, at scales 0.7 and 0.65.
void MakeMeshes(const std::string& root)
{
    Write(root, "vegetation/broadleaf.mesh", BroadleafTree(201, 1.0f));
    Write(root, "vegetation/broadleaf_small.mesh", BroadleafTree(202, 0.7f));
    Write(root, "vegetation/pine.mesh", PineTree(203, 1.0f));
    Write(root, "vegetation/pine_small.mesh", PineTree(204, 0.65f));
    Write(root, "vegetation/bush.mesh", Bush(205));
    Write(root, "vegetation/grass.mesh", Tuft("vegetation/grass.tga", 0.9f, 0.6f, 3));
    Write(root, "vegetation/reeds.mesh", Tuft("vegetation/reeds.tga", 1.0f, 1.6f, 3));
    Write(root, "buildings/cottage.mesh", Cottage());
    Write(root, "buildings/boathouse.mesh", Boathouse());
    Write(root, "buildings/tower.mesh", Tower());
    Write(root, "buildings/jetty.mesh", Jetty());
}

} // namespace quorbel::tools

int main(int argc, char** argv)
{
    return quorbel::tools::RunGenerator(argc, argv, "quorbel_meshes", quorbel::tools::MakeMeshes);
}
