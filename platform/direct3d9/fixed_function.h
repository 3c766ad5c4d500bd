#pragma once
// The fixed-function pipeline of Direct3D 9 as generated GLSL: the state that
// selects the code (keys), and the uniforms that feed it. The code itself is
// in fixed_function_code.h. Fixed-function vertices and a pixel program, or a
// vertex program and fixed-function pixels, meet through the compatibility
// built-ins: gl_FrontColor (diffuse), gl_FrontSecondaryColor (specular),
// gl_TexCoord[i] (the coordinates of stage i) and gl_FogFragCoord (the vertex
// fog factor).

#include "device_state.h"

#include <epoxy/gl.h>

#include <cstdint>
#include <string>

namespace quorbel::d3d {

class cVertexDeclaration;

// The enabled lights in index order, up to this many, light a vertex.
inline constexpr DWORD kMaxActiveLights = 8;

// Where the pixel's fog comes from.
enum class eFogSource : uint8_t
{
    None,
    VertexFactor, // the factor the vertices computed (gl_FogFragCoord)
    DepthZ,       // the table formula over the pixel's depth buffer z
    DepthW,       // the table formula over its eye depth (w)
};

// Fog as Direct3D 9 applies it to a draw.
struct sFogSetup
{
    eFogSource source = eFogSource::None;
    uint8_t tableMode = 0;  // D3DFOGMODE of the table formula (DepthZ, DepthW)
    uint8_t vertexMode = 0; // fixed-function vertices: D3DFOGMODE computed per vertex, or kFogFromSpecular
};
inline constexpr uint8_t kFogFromSpecular = 4; // the specular colour's alpha is the factor

// What a vertex declaration hands fixed-function vertex processing.
struct sVertexInputs
{
    bool position = false;
    bool pretransformed = false; // POSITIONT
    bool normal = false;
    bool color0 = false;
    bool color1 = false;
    bool pointSize = false;
    uint8_t texcoordComponents[kTextureStages] = {}; // 0 for a set the vertices lack
};
sVertexInputs InputsOf(const cVertexDeclaration& declaration);
// Attribute location of an element for fixed-function vertex code, -1 when unused.
int FixedAttribLocation(uint32_t usage, uint32_t usageIndex);

enum class eTexGen : uint8_t
{
    None,
    Normal,
    Position,
    Reflection,
};

// Texture coordinates of one stage, made from the vertices.
struct sFixedTexcoord
{
    uint8_t set = 0;        // vertex set read when not generated
    uint8_t components = 0; // components of that set in the vertices
    eTexGen texGen = eTexGen::None;
    uint8_t transform = 0; // D3DTTFF count of the texture matrix applied, 0 none
};

struct sFixedVertexKey
{
    uint8_t pretransformed = 0;
    uint8_t normal = 0, color0 = 0, color1 = 0, pointSize = 0; // what the vertices have
    uint8_t lighting = 0, localViewer = 0, normalize = 0, specular = 0;
    // D3DMCS of the material colours, resolved against what the vertices have.
    uint8_t diffuseSource = 0, ambientSource = 0, specularSource = 0, emissiveSource = 0;
    uint8_t lights[kMaxActiveLights] = {}; // D3DLIGHTTYPE of the active lights in slot order, 0 none
    uint8_t fogMode = 0;                 // sFogSetup::vertexMode
    uint8_t rangeFog = 0;
    uint8_t pointScale = 0;
    uint8_t clipping = 0;
    uint8_t outputs = 0; // bit i: texture coordinates of stage i are written
    sFixedTexcoord texcoords[kTextureStages];
};

struct sFixedStage
{
    uint8_t colorOp = 0, colorArg[3] = {}, alphaOp = 0, alphaArg[3] = {}; // D3DTOP and D3DTA (arg0, arg1, arg2)
    uint8_t temp = 0;    // the result goes to the temporary register
    uint8_t texture = 0; // 0 none, 1 2D, 2 cube
    uint8_t divide = 0;  // projected coordinates: index of the component divided by (1..3), 0 none
};

struct sFixedPixelKey
{
    uint8_t stages = 0;
    sFixedStage stage[kTextureStages];
    uint8_t specular = 0;
    eFogSource fog = eFogSource::None;
    uint8_t fogMode = 0; // table formula
    uint8_t srgbWrite = 0;
};

// Texture kinds on the stages (0 none, 1 2D, 2 cube).
using tStageTextures = uint8_t[kTextureStages];

// An orthographic projection: table fog goes by the depth z, not the eye depth.
bool IsOrthographicProjection(const D3DMATRIX& projection);

// The fog a draw gets. vertexProgram: a vertex program is bound.
sFogSetup FogSetupOf(const sDeviceState& state, bool vertexProgram, bool pretransformed);

// outputs: the stages whose texture coordinates are needed.
sFixedVertexKey MakeVertexKey(const sDeviceState& state, const sVertexInputs& inputs, uint8_t outputs,
                              const sFogSetup& fog);
sFixedPixelKey MakePixelKey(const sDeviceState& state, const tStageTextures& textures, const sFogSetup& fog,
                            bool srgbWrite);
// The stages the fixed-function pixel code reads texture coordinates of.
uint8_t PixelTexcoordStages(const sFixedPixelKey& key);

// Uniform groups of the generated code; each is uploaded into a program
// when it changed since that program's last upload.
enum eFixedGroup : uint32_t
{
    kGroupModelView, // world times view, normal matrix
    kGroupProjection, // projection, viewport
    kGroupLights,
    kGroupMaterial,
    kGroupTextureMatrices,
    kGroupClipPlanes,
    kGroupFog,
    kGroupPoints,
    kGroupStages, // texture factor, stage constants
    kFixedGroups,
};

// The generated code's uniform locations in one program (-1 when absent).
struct sFixedUniforms
{
    GLint worldView = -1, projection = -1, normalMatrix = -1, viewport = -1, depthRange = -1;
    GLint lightPosition = -1, lightDirection = -1, lightDiffuse = -1, lightSpecular = -1, lightAmbient = -1;
    GLint lightAttenuation = -1, lightSpot = -1;
    GLint material = -1, power = -1, ambient = -1;
    GLint textureMatrices = -1, clipPlanes = -1;
    GLint fogColor = -1, fogParams = -1;
    GLint point = -1, pointScale = -1;
    GLint textureFactor = -1, constants = -1;
};
void FindFixedUniforms(GLuint program, sFixedUniforms& uniforms);
// Sets the generated pixel code's samplers to their stages (once).
void SetFixedSamplers(GLuint program);

// Uploads one group from the device state (glProgramUniform).
void UploadFixedGroup(GLuint program, const sFixedUniforms& uniforms, eFixedGroup group, const sDeviceState& state);

} // namespace quorbel::d3d
