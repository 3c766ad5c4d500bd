/*
 * Writes the GLSL source for the fixed-function keys: FixedVertexCode from a vertex key and
 * FixedPixelCode from a pixel key. FogCode and SrgbWriteCode append to a colour variable the
 * caller names. Uniform names and attribute locations here must match the lookups in
 * FindFixedUniforms and FixedAttribLocation. The vertex main declares eye and normal before the
 * lighting, fog, texture-coordinate, point and clip snippets that read them. The pixel main runs
 * stages in order over current and temp, then adds specular, applies fog and applies sRGB
 * encoding.
 */
#include "fixed_function_code.h"

namespace quorbel::d3d {
namespace {

// The compatibility profile provides gl_FrontColor, gl_TexCoord and gl_FogFragCoord, through which
// these programs meet other programs.
constexpr const char* kVersion = "#version 330 compatibility\n";

std::string Index(DWORD i)
{
    return std::to_string(i);
}

// ---------------------------------------------------------------------------
// Vertices
// ---------------------------------------------------------------------------

std::string VertexDeclarations(const sFixedVertexKey& k)
{
    // The position is declared even for pretransformed vertices. A declaration with fewer
    // components gets OpenGL's default fill, which sets w to 1.
    std::string s = "layout(location = 0) in vec4 d3d_a_POSITION0;\n";
    if (k.normal)
        s += "layout(location = 3) in vec3 d3d_a_NORMAL0;\n";
    if (k.color0)
        s += "layout(location = 4) in vec4 d3d_a_COLOR0;\n";
    if (k.color1)
        s += "layout(location = 5) in vec4 d3d_a_COLOR1;\n";
    if (k.pointSize)
        s += "layout(location = 1) in float d3d_a_PSIZE0;\n";
    // Two stages reading the same vertex set declare it only once, and generated or missing sets
    // are not declared at all.
    bool declared[kTextureStages] = {};
    for (DWORD i = 0; i < kTextureStages; ++i)
    {
        const sFixedTexcoord& t = k.texcoords[i];
        if ((k.outputs & (1u << i)) && t.texGen == eTexGen::None && t.components && !declared[t.set])
        {
            declared[t.set] = true;
            s += "layout(location = " + Index(8 + t.set) + ") in vec4 d3d_a_TEXCOORD" + Index(t.set) + ";\n";
        }
    }
    s += "uniform mat4 d3d_ff_worldview;\nuniform mat4 d3d_ff_projection;\nuniform mat3 d3d_ff_normalmatrix;\n"
         "uniform vec4 d3d_ff_viewport;\nuniform vec4 d3d_ff_depthrange;\n"
         "uniform vec4 d3d_ff_lightposition[8];\nuniform vec4 d3d_ff_lightdirection[8];\n"
         "uniform vec4 d3d_ff_lightdiffuse[8];\nuniform vec4 d3d_ff_lightspecular[8];\n"
         "uniform vec4 d3d_ff_lightambient[8];\nuniform vec4 d3d_ff_lightattenuation[8];\n"
         "uniform vec4 d3d_ff_lightspot[8];\n"
         "uniform vec4 d3d_ff_material[4];\nuniform float d3d_ff_power;\nuniform vec4 d3d_ff_ambient;\n"
         "uniform mat4 d3d_ff_texturematrix[8];\nuniform vec4 d3d_ff_clipplanes[6];\n"
         "uniform vec4 d3d_fogparams;\nuniform vec4 d3d_ff_point;\nuniform vec4 d3d_ff_pointscale;\n";
    // gl_ClipDistance is redeclared with an explicit size only when the key clips, matching the
    // writes at the end of main.
    if (k.clipping)
        s += "out float gl_ClipDistance[6];\n";
    // A zero vector is returned unchanged instead of becoming NaN through inversesqrt(0).
    s += "vec3 d3d_normalize(vec3 v)\n{\n    float l = dot(v, v);\n    return l > 0.0 ? v * inversesqrt(l) : v;\n}\n";
    return s;
}

// A material colour from its source (D3DMCS).
std::string MaterialColor(uint8_t source, int material)
{
    // Material source COLOR1 is the vertex attribute COLOR0 and COLOR2 is COLOR1. Otherwise the
    // index selects diffuse 0, ambient 1, specular 2 or emissive 3, as uploaded.
    if (source == D3DMCS_COLOR1)
        return "d3d_a_COLOR0";
    if (source == D3DMCS_COLOR2)
        return "d3d_a_COLOR1";
    return "d3d_ff_material[" + std::to_string(material) + "]";
}

std::string Lighting(const sFixedVertexKey& k)
{
    std::string s = "    vec3 ambient = vec3(0.0), diffuse = vec3(0.0), specular = vec3(0.0);\n";
    if (k.specular)
        s += k.localViewer ? "    vec3 viewer = -d3d_normalize(eye.xyz);\n" : "    vec3 viewer = vec3(0.0, 0.0, -1.0);\n";
    for (DWORD i = 0; i < kMaxActiveLights; ++i)
    {
        const uint8_t type = k.lights[i];
        // Each active slot becomes its own unrolled block, and empty slots emit no code.
        if (type == 0)
            continue;
        const std::string n = Index(i);
        s += "    {\n        vec3 L;\n        float att = 1.0;\n";
        if (type == D3DLIGHT_DIRECTIONAL)
        {
            // The uploaded direction already points towards the light, and directional lights keep
            // an attenuation of 1.
            s += "        L = d3d_ff_lightdirection[" + n + "].xyz;\n";
        }
        else
        {
            // Beyond its range a light reaches nothing, its ambient part included.
            s += "        vec3 toLight = d3d_ff_lightposition[" + n + "].xyz - eye.xyz;\n"
                 "        float dist = length(toLight);\n"
                 "        L = dist > 0.0 ? toLight / dist : vec3(0.0);\n"
                 "        vec4 a = d3d_ff_lightattenuation[" + n + "];\n"
                 "        att = dist <= a.w ? 1.0 / max(a.x + a.y * dist + a.z * dist * dist, 1e-20) : 0.0;\n";
            // rho is the cosine between the spot direction and the ray from the light. With cone.x
            // 0.9, cone.y 0.7, rho 0.8 and a falloff of 1, the factor is 0.5.
            if (type == D3DLIGHT_SPOT)
                s += "        vec4 cone = d3d_ff_lightspot[" + n + "];\n"
                     "        float rho = dot(-L, d3d_ff_lightdirection[" + n + "].xyz);\n"
                     "        att *= rho > cone.x ? 1.0 : rho <= cone.y ? 0.0\n"
                     "             : pow((rho - cone.y) / max(cone.x - cone.y, 1e-20), cone.z);\n";
        }
        // Ambient is added whether or not the surface faces the light; diffuse and specular only
        // when ndotl is positive.
        s += "        ambient += att * d3d_ff_lightambient[" + n + "].rgb;\n"
             "        float ndotl = dot(normal, L);\n"
             "        if (ndotl > 0.0)\n        {\n"
             "            diffuse += att * ndotl * d3d_ff_lightdiffuse[" + n + "].rgb;\n";
        // The highlight uses the half vector between L and the viewer, raised to the material
        // power.
        if (k.specular)
            s += "            float ndoth = dot(normal, d3d_normalize(L + viewer));\n"
                 "            if (ndoth > 0.0)\n"
                 "                specular += att * pow(ndoth, d3d_ff_power) * d3d_ff_lightspecular[" + n + "].rgb;\n";
        s += "        }\n    }\n";
    }
    const std::string materialDiffuse = MaterialColor(k.diffuseSource, 0);
    // Emissive plus ambient material times global and light ambient plus diffuse material times
    // diffuse; alpha comes from the diffuse source.
    s += "    vec4 color0 = vec4(" + MaterialColor(k.emissiveSource, 3) + ".rgb + " + MaterialColor(k.ambientSource, 1) +
         ".rgb * (d3d_ff_ambient.rgb + ambient) + " + materialDiffuse + ".rgb * diffuse, " + materialDiffuse +
         ".a);\n";
    s += k.specular ? "    vec4 color1 = vec4(" + MaterialColor(k.specularSource, 2) + ".rgb * specular, " +
                          MaterialColor(k.specularSource, 2) + ".a);\n"
                    : "    vec4 color1 = vec4(0.0);\n";
    return s;
}

// LINEAR is the fallback for any mode other than EXP and EXP2. With start 10, end 50 and distance
// 30 it gives 0.5, and equal start and end turn it into a step at end.
std::string FogFactor(uint8_t mode, const std::string& distance)
{
    if (mode == D3DFOG_EXP)
        return "exp(-d3d_fogparams.z * " + distance + ")";
    if (mode == D3DFOG_EXP2)
        return "exp(-(d3d_fogparams.z * " + distance + ") * (d3d_fogparams.z * " + distance + "))";
    return "(d3d_fogparams.y - d3d_fogparams.x != 0.0 ? (d3d_fogparams.y - " + distance +
           ") / (d3d_fogparams.y - d3d_fogparams.x) : (" + distance + " < d3d_fogparams.y ? 1.0 : 0.0))";
}

// Texture coordinates of stage i: a vertex set padded as Direct3D pads it
// (the first missing component 1, the others 0) or generated in eye space,
// then the texture matrix.
std::string Texcoord(const sFixedVertexKey& k, DWORD i)
{
    const sFixedTexcoord& t = k.texcoords[i];
    std::string value;
    switch (t.texGen)
    {
    case eTexGen::Normal: value = "vec4(normal, 1.0)"; break;
    case eTexGen::Position: value = "vec4(eye.xyz, 1.0)"; break;
    case eTexGen::Reflection:
        value = std::string("vec4(reflect(") + (k.localViewer ? "d3d_normalize(eye.xyz)" : "vec3(0.0, 0.0, 1.0)") +
                ", normal), 1.0)";
        break;
    default:
    {
        const std::string a = "d3d_a_TEXCOORD" + Index(t.set);
        switch (t.components)
        {
        case 0: value = "vec4(0.0, 0.0, 0.0, 1.0)"; break;
        // A one-component set u becomes (u, 1, 0, 0).
        case 1: value = "vec4(" + a + ".x, 1.0, 0.0, 0.0)"; break;
        case 2: value = "vec4(" + a + ".xy, 1.0, 0.0)"; break;
        case 3: value = "vec4(" + a + ".xyz, 1.0)"; break;
        default: value = a; break;
        }
    }
    }
    // The matrix multiplies on the left; with the transposed upload, this is Direct3D's v * M.
    if (t.transform)
        value = "d3d_ff_texturematrix[" + Index(i) + "] * " + value;
    // The result goes to the stage index, not the vertex set, so pixel stage i reads
    // gl_TexCoord[i].
    return "    gl_TexCoord[" + Index(i) + "] = " + value + ";\n";
}

} // namespace

std::string FixedVertexCode(const sFixedVertexKey& k)
{
    std::string s = kVersion + VertexDeclarations(k) + "void main()\n{\n";
    // With viewport X 0 and width 640, p.x 0 gives ndc.x = 0.5 * 2/640 - 1, the centre of the
    // first column. Multiplying by w restores perspective interpolation, and eye is set to the
    // origin so later snippets still compile.
    if (k.pretransformed)
    {
        // Screen pixels (Direct3D's pixel centres at whole coordinates) with 1 / rhw as w.
        s += "    vec4 p = d3d_a_POSITION0;\n"
             "    float w = p.w != 0.0 ? 1.0 / p.w : 1.0;\n"
             "    vec2 ndc = (p.xy + 0.5 - d3d_ff_viewport.xy) * d3d_ff_viewport.zw - 1.0;\n"
             "    float z = (p.z - d3d_ff_depthrange.x) * d3d_ff_depthrange.y;\n"
             "    gl_Position = vec4(ndc, z, 1.0) * w;\n"
             "    vec4 eye = vec4(0.0, 0.0, 0.0, 1.0);\n";
    }
    else
    {
        s += "    vec4 eye = d3d_ff_worldview * d3d_a_POSITION0;\n"
             "    gl_Position = d3d_ff_projection * eye;\n";
    }
    // Without a normal, every ndotl is 0, so lights add only their ambient part.
    if (k.normal)
        s += std::string("    vec3 normal = ") + (k.normalize ? "d3d_normalize(" : "(") +
             "d3d_ff_normalmatrix * d3d_a_NORMAL0);\n";
    else
        s += "    vec3 normal = vec3(0.0);\n";
    if (k.lighting)
    {
        s += Lighting(k);
    }
    else
    {
        // Unlit vertices without colours default to white diffuse and black specular.
        s += std::string("    vec4 color0 = ") + (k.color0 ? "d3d_a_COLOR0" : "vec4(1.0)") + ";\n";
        s += std::string("    vec4 color1 = ") + (k.color1 ? "d3d_a_COLOR1" : "vec4(0.0)") + ";\n";
    }
    s += "    gl_FrontColor = clamp(color0, 0.0, 1.0);\n    gl_FrontSecondaryColor = clamp(color1, 0.0, 1.0);\n";
    if (k.fogMode == kFogFromSpecular)
        s += "    gl_FogFragCoord = clamp(color1.a, 0.0, 1.0);\n";
    else if (k.fogMode)
        s += "    gl_FogFragCoord = clamp(" + FogFactor(k.fogMode, k.rangeFog ? "length(eye.xyz)" : "eye.z") +
             ", 0.0, 1.0);\n";
    for (DWORD i = 0; i < kTextureStages; ++i)
        if (k.outputs & (1u << i))
            s += Texcoord(k, i);
    // A per-vertex size overrides POINTSIZE.
    s += std::string("    float size = ") + (k.pointSize ? "d3d_a_PSIZE0" : "d3d_ff_point.x") + ";\n";
    // With A = 1, B = C = 0 and a viewport height of 480, the size is multiplied by 480.
    if (k.pointScale)
        s += "    float dist = length(eye.xyz);\n"
             "    size *= d3d_ff_pointscale.w * inversesqrt(max(d3d_ff_pointscale.x + d3d_ff_pointscale.y * dist +\n"
             "                                                 d3d_ff_pointscale.z * dist * dist, 1e-20));\n";
    s += "    gl_PointSize = clamp(size, d3d_ff_point.y, d3d_ff_point.z);\n";
    // Pretransformed vertices write 1.0, so they are never clipped.
    if (k.clipping)
        for (DWORD i = 0; i < kClipPlanes; ++i)
            s += "    gl_ClipDistance[" + Index(i) + "] = " +
                 (k.pretransformed ? std::string("1.0") : "dot(eye, d3d_ff_clipplanes[" + Index(i) + "])") + ";\n";
    return s + "}\n";
}

// ---------------------------------------------------------------------------
// Pixels
// ---------------------------------------------------------------------------

namespace {

// The value an argument names, as a vec4 (colour side) or float (alpha side).
std::string Argument(uint8_t arg, DWORD stage, bool alpha)
{
    std::string source;
    // An unknown select yields zero. Complement applies after alpha replication, so the complement
    // of a replicated value is 1 minus its alpha.
    switch (arg & D3DTA_SELECTMASK)
    {
    case D3DTA_DIFFUSE: source = "diffuse"; break;
    case D3DTA_CURRENT: source = "current"; break;
    case D3DTA_TEXTURE: source = "texel"; break;
    case D3DTA_TFACTOR: source = "d3d_ff_texturefactor"; break;
    case D3DTA_SPECULAR: source = "specular"; break;
    case D3DTA_TEMP: source = "temp"; break;
    case D3DTA_CONSTANT: source = "d3d_ff_constant[" + Index(stage) + "]"; break;
    default: source = "vec4(0.0)"; break;
    }
    if (alpha)
        source += ".a";
    else if (arg & D3DTA_ALPHAREPLICATE)
        source = "vec4(" + source + ".a)";
    if (arg & D3DTA_COMPLEMENT)
        source = "(1.0 - " + source + ")";
    return source;
}

// Operation on the arguments x (arg1), y (arg2), z (arg0); `part` picks the
// colour (".rgb") or nothing for the alpha side.
std::string Operation(uint8_t op, const std::string& part)
{
    const std::string x = "x" + part, y = "y" + part, z = "z" + part;
    switch (op)
    {
    case D3DTOP_SELECTARG1: return x;
    case D3DTOP_SELECTARG2: return y;
    case D3DTOP_MODULATE: return x + " * " + y;
    case D3DTOP_MODULATE2X: return x + " * " + y + " * 2.0";
    case D3DTOP_MODULATE4X: return x + " * " + y + " * 4.0";
    case D3DTOP_ADD: return x + " + " + y;
    // For example, 0.75 + 0.5 - 0.5 gives 0.75, so arg2 acts as a signed offset around 0.5.
    case D3DTOP_ADDSIGNED: return x + " + " + y + " - 0.5";
    case D3DTOP_ADDSIGNED2X: return "(" + x + " + " + y + " - 0.5) * 2.0";
    case D3DTOP_SUBTRACT: return x + " - " + y;
    case D3DTOP_ADDSMOOTH: return x + " + " + y + " - " + x + " * " + y;
    // mix(y, x, a) is x * a + y * (1 - a), that is arg1 weighted by the alpha and arg2 by its
    // complement.
    case D3DTOP_BLENDDIFFUSEALPHA: return "mix(" + y + ", " + x + ", diffuse.a)";
    case D3DTOP_BLENDTEXTUREALPHA: return "mix(" + y + ", " + x + ", texel.a)";
    case D3DTOP_BLENDFACTORALPHA: return "mix(" + y + ", " + x + ", d3d_ff_texturefactor.a)";
    case D3DTOP_BLENDTEXTUREALPHAPM: return x + " + " + y + " * (1.0 - texel.a)";
    case D3DTOP_BLENDCURRENTALPHA: return "mix(" + y + ", " + x + ", current.a)";
    case D3DTOP_MULTIPLYADD: return z + " + " + x + " * " + y;
    case D3DTOP_LERP: return "mix(" + y + ", " + x + ", " + z + ")";
    default: break;
    }
    if (part.empty()) // colour-only operations on the alpha side: the first argument
        return op == D3DTOP_DOTPRODUCT3 ? "4.0 * (x - 0.5) * (y - 0.5)" : x;
    switch (op)
    {
    case D3DTOP_MODULATEALPHA_ADDCOLOR: return "x.rgb + x.a * y.rgb";
    case D3DTOP_MODULATECOLOR_ADDALPHA: return "x.rgb * y.rgb + x.a";
    case D3DTOP_MODULATEINVALPHA_ADDCOLOR: return "(1.0 - x.a) * y.rgb + x.rgb";
    case D3DTOP_MODULATEINVCOLOR_ADDALPHA: return "(1.0 - x.rgb) * y.rgb + x.a";
    // The dot product is replicated into all three channels, and Stage then copies it into alpha.
    case D3DTOP_DOTPRODUCT3: return "vec3(4.0 * dot(x.rgb - 0.5, y.rgb - 0.5))";
    default: return x;
    }
}

std::string Stage(const sFixedPixelKey& k, DWORD i)
{
    const sFixedStage& st = k.stage[i];
    const std::string n = Index(i);
    std::string s = "    {\n";
    // A cube map samples with .xyz. Without a texture, texel stays declared as (0, 0, 0, 1), since
    // SetSide has already turned texture-reading operations into a pass-through.
    if (st.texture == 2)
        s += "        vec4 texel = texture(d3d_ff_texture" + n + ", gl_TexCoord[" + n + "].xyz);\n";
    else if (st.texture == 1 && st.divide)
        s += "        vec4 texel = texture(d3d_ff_texture" + n + ", gl_TexCoord[" + n + "].xy / gl_TexCoord[" + n +
             "][" + Index(st.divide) + "]);\n";
    else if (st.texture == 1)
        s += "        vec4 texel = texture(d3d_ff_texture" + n + ", gl_TexCoord[" + n + "].xy);\n";
    else
        s += "        vec4 texel = vec4(0.0, 0.0, 0.0, 1.0);\n";
    s += "        vec4 x = " + Argument(st.colorArg[1], i, false) + ", y = " + Argument(st.colorArg[2], i, false) +
         ", z = " + Argument(st.colorArg[0], i, false) + ";\n";
    // The alpha side runs in an inner block whose float x, y and z shadow the colour side's vec4
    // values.
    s += "        vec3 color = " + Operation(st.colorOp, ".rgb") + ";\n        float alpha;\n";
    if (st.colorOp == D3DTOP_DOTPRODUCT3) // the dot product goes to alpha too
        s += "        alpha = color.r;\n";
    else
        s += "        {\n            float x = " + Argument(st.alphaArg[1], i, true) +
             ", y = " + Argument(st.alphaArg[2], i, true) + ", z = " + Argument(st.alphaArg[0], i, true) +
             ";\n            alpha = " + Operation(st.alphaOp, "") + ";\n        }\n";
    // Clamping after every stage means, for example, a MODULATE4X result above 1 saturates before
    // the next stage reads it.
    s += std::string("        ") + (st.temp ? "temp" : "current") + " = clamp(vec4(color, alpha), 0.0, 1.0);\n    }\n";
    return s;
}

} // namespace

// f = 1 leaves the colour unchanged. DepthZ uses window depth, and DepthW uses 1/gl_FragCoord.w,
// the clip-space w. The snippet reads d3d_fogcolor and d3d_fogparams, which the surrounding code
// must declare.
std::string FogCode(eFogSource source, uint8_t tableMode, const std::string& color)
{
    if (source == eFogSource::None)
        return "";
    std::string s = "    {\n";
    if (source == eFogSource::VertexFactor)
        s += "        float f = gl_FogFragCoord;\n";
    else
        s += std::string("        float d = ") + (source == eFogSource::DepthZ ? "gl_FragCoord.z" : "1.0 / gl_FragCoord.w") +
             ";\n        float f = " + FogFactor(tableMode, "d") + ";\n";
    s += "        " + color + ".rgb = mix(d3d_fogcolor.rgb, " + color + ".rgb, clamp(f, 0.0, 1.0));\n    }\n";
    return s;
}

std::string SrgbWriteCode(const std::string& color)
{
    const std::string c = color + ".rgb";
    // step picks the linear segment below 0.0031308, so a value of 0.002 becomes 0.0258.
    return "    " + c + " = mix(" + c + " * 12.92, 1.055 * pow(" + c + ", vec3(1.0 / 2.4)) - 0.055, step(0.0031308, " +
           c + "));\n";
}

std::string FixedPixelCode(const sFixedPixelKey& k)
{
    std::string s = kVersion;
    // Samplers are declared only for stages that have a texture; SetFixedSamplers skips the names
    // that are absent.
    for (DWORD i = 0; i < k.stages; ++i)
        if (k.stage[i].texture)
            s += std::string("uniform ") + (k.stage[i].texture == 2 ? "samplerCube" : "sampler2D") + " d3d_ff_texture" +
                 Index(i) + ";\n";
    // diffuse and specular are the interpolated front colours, current starts as diffuse, and temp
    // starts as zero.
    s += "uniform vec4 d3d_ff_texturefactor;\nuniform vec4 d3d_ff_constant[8];\n"
         "uniform vec4 d3d_fogcolor;\nuniform vec4 d3d_fogparams;\n"
         "layout(location = 0) out vec4 d3d_o_COLOR0;\n"
         "void main()\n{\n"
         "    vec4 diffuse = gl_Color;\n    vec4 specular = gl_SecondaryColor;\n"
         "    vec4 current = diffuse;\n    vec4 temp = vec4(0.0);\n";
    for (DWORD i = 0; i < k.stages; ++i)
        s += Stage(k, i);
    s += "    vec4 color = current;\n";
    // Specular is added after all stages and before fog.
    if (k.specular)
        s += "    color.rgb = clamp(color.rgb + specular.rgb, 0.0, 1.0);\n";
    s += FogCode(k.fog, k.fogMode, "color");
    if (k.srgbWrite)
        s += SrgbWriteCode("color");
    return s + "    d3d_o_COLOR0 = color;\n}\n";
}

} // namespace quorbel::d3d
