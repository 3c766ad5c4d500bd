/*
 * Reads and writes the four text blocks of a scene: environment, paths, entities and meshes. Each
 * read form uses FindBlock to load the whole file into the serializer, which is itself the parser,
 * and to stop just past the block's opening brace. A cSceneReader then reads the body through the
 * matching closing brace and creates objects through the resource manager. Each write form prints
 * through a cSceneWriter, which formats numbers and names so that the reader gets back the same
 * values. The file-name forms wrap the IFile forms: reads open the file through the global file
 * system, and writes go through a cFileReplacement that takes the old file's place only on a
 * successful Commit.
 */
#include "scene/serializer.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include "core/color.h"
#include "core/engine.h"
#include "core/exception.h"
#include "core/file.h"
#include "core/file_replacement.h"
#include "core/file_system.h"
#include "core/log.h"
#include "core/math.h"
#include "scene/billboard.h"
#include "scene/environment.h"
#include "scene/lens_flare.h"
#include "scene/rain.h"
#include "scene/resource_manager.h"
#include "scene/scene_manager.h"
#include "scene/scene_path.h"
#include "scene/sky_box.h"
#include "scene/sound.h"
#include "scene/static_mesh.h"
#include "scene/water.h"
#include "sound/sound_source.h"

namespace quorbel::scene {

namespace {

// Deleter for entities that are still being read: if a parse error leaves the body unfinished, the
// half-built entity is given back with Release instead of leaking.
struct sEntityReleaser
{
    void operator()(IEntity* entity) const { entity->Release(); }
};
using tEntityPtr = std::unique_ptr<IEntity, sEntityReleaser>;

// A mesh node that gives its mesh reference back unless it is handed on.
struct sMeshNodeDeleter
{
    // Deleting the node also releases its mesh reference, so ReadMeshes must call release() on the
    // pointer to hand both the node and the mesh to the caller.
    void operator()(sSceneMeshNode* node) const
    {
        if (node->mesh)
            node->mesh->Release();
        delete node;
    }
};
using tMeshNodePtr = std::unique_ptr<sSceneMeshNode, sMeshNodeDeleter>;

// Reads the bodies of the four blocks from the parser's current token.
class cSceneReader
{
public:
    // Holds no state besides the parser and the resource manager. Each Read* method continues at
    // the parser's current token, so the opening brace of the block must already be consumed, as
    // FindBlock does.
    cSceneReader(cParser& parser, IResourceManager* resources) : m_parser(parser), m_resources(resources) {}

    void ReadEnvironment(IEnvironment* environment);
    void ReadPaths(std::vector<IScenePath*>& paths);
    void ReadEntities(bool withSounds, std::vector<IEntity*>& entities);
    void ReadMeshes(std::vector<sSceneMeshNode*>& nodes);

private:
    // Every body loop here is written as while (!EndOfBody()). This call throws at end of input
    // and otherwise consumes a closing brace when one is next, so each loop ends on, and eats, its
    // own "}".
    bool EndOfBody();
    // Only word tokens can match, so a quoted string that spells a keyword is not taken as that
    // keyword.
    bool AcceptWord(const char* word);
    [[noreturn]] void Unexpected();
    // An error about the value just read, reported on its line.
    [[noreturn]] void Invalid(const char* format, ...) __attribute__((format(printf, 2, 3)));
    std::string ReadStringValue();
    f32 ReadNumber();
    sVector2 ReadVector2();
    sVector3 ReadVector3();
    sColor ReadColor();
    template <class T>
    T* Made(T* object, const char* what);

    void ReadFog(IEnvironment* environment);
    void ReadEnvironmentSky(IEnvironment* environment);
    void ReadEnvironmentSounds(IEnvironment* environment);
    void ReadPath(std::vector<IScenePath*>& paths);
    void ReadPathKeys(IScenePath* path);
    tEntityPtr ReadWater();
    tEntityPtr ReadRain();
    tEntityPtr ReadBillboard();
    tEntityPtr ReadLensFlare();
    void ReadFlare(ILensFlare* flare);
    tEntityPtr ReadSound();
    void SkipSound();
    tEntityPtr ReadSky();
    tMeshNodePtr ReadMeshNode();

    cParser& m_parser;
    IResourceManager* m_resources;
};

bool cSceneReader::EndOfBody()
{
    if (m_parser.IsEnd())
        m_parser.Error("unexpected end of file; '%s' expected", "}");
    return m_parser.Accept("}");
}

bool cSceneReader::AcceptWord(const char* word)
{
    if (m_parser.GetCurrentToken().kind != TOKEN_WORD)
        return false;
    return m_parser.Accept(word);
}

void cSceneReader::Unexpected()
{
    m_parser.Error("unexpected token '%s'", m_parser.GetCurrentToken().text.c_str());
}

void cSceneReader::Invalid(const char* format, ...)
{
    // Messages longer than the buffer are cut to 1023 characters by vsnprintf.
    char message[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(message, sizeof(message), format, args);
    va_end(args);
    // Steps back one token so that Error reports the line of the value just read, not the line of
    // the token after it.
    m_parser.Unget();
    m_parser.Error("%s", message);
}

std::string cSceneReader::ReadStringValue()
{
    std::string value;
    m_parser.ReadString(value);
    return value;
}

f32 cSceneReader::ReadNumber()
{
    f32 value = 0.0f;
    m_parser.ReadFloat(value);
    return value;
}

sVector2 cSceneReader::ReadVector2()
{
    f32 v[2] = {};
    m_parser.ReadVector(v, 2);
    return {v[0], v[1]};
}

sVector3 cSceneReader::ReadVector3()
{
    f32 v[3] = {};
    m_parser.ReadVector(v, 3);
    return {v[0], v[1], v[2]};
}

// 0..1 in the file, times 255 truncated in memory; alpha is always 255.
sColor cSceneReader::ReadColor()
{
    const sVector3 v = ReadVector3();
    return sColor(v.x, v.y, v.z, 1.0f);
}

template <class T>
T* cSceneReader::Made(T* object, const char* what)
{
    // A null from the resource manager becomes a parse error naming the object, so callers of Made
    // never get null back.
    if (!object)
        m_parser.Error("failed to create %s", what);
    return object;
}

// --- environment ---

void cSceneReader::ReadEnvironment(IEnvironment* environment)
{
    // The word water is taken and ignored here; only that word is consumed.
    while (!EndOfBody()) {
        if (AcceptWord("fog"))
            ReadFog(environment);
        else if (AcceptWord("sky"))
            ReadEnvironmentSky(environment);
        else if (AcceptWord("sounds"))
            ReadEnvironmentSounds(environment);
        else if (!AcceptWord("water"))
            Unexpected();
    }
}

void cSceneReader::ReadFog(IEnvironment* environment)
{
    // The presence of a fog block turns fog on, even when the block is empty. Density and color
    // keep their earlier values when they are not given.
    environment->EnableFog(true);
    m_parser.Expect("{");
    while (!EndOfBody()) {
        if (AcceptWord("density"))
            environment->SetFogDensity(ReadNumber());
        else if (AcceptWord("color"))
            environment->SetFogColor(ReadColor());
        else
            Unexpected();
    }
}

void cSceneReader::ReadEnvironmentSky(IEnvironment* environment)
{
    m_parser.Expect("{");
    while (!EndOfBody()) {
        // Only five faces are accepted here; bottom is not one of them, unlike in the sky entity.
        if (AcceptWord("left"))
            environment->SetSkyLeft(ReadStringValue());
        else if (AcceptWord("right"))
            environment->SetSkyRight(ReadStringValue());
        else if (AcceptWord("front"))
            environment->SetSkyFront(ReadStringValue());
        else if (AcceptWord("back"))
            environment->SetSkyBack(ReadStringValue());
        else if (AcceptWord("top"))
            environment->SetSkyTop(ReadStringValue());
        else
            Unexpected();
    }
}

void cSceneReader::ReadEnvironmentSounds(IEnvironment* environment)
{
    m_parser.Expect("{");
    while (!EndOfBody()) {
        if (AcceptWord("ambient"))
            environment->SetAmbientSound(ReadStringValue());
        else
            Unexpected();
    }
}

// --- paths ---

void cSceneReader::ReadPaths(std::vector<IScenePath*>& paths)
{
    while (!EndOfBody()) {
        if (AcceptWord("path"))
            ReadPath(paths);
        else
            Unexpected();
    }
}

void cSceneReader::ReadPath(std::vector<IScenePath*>& paths)
{
    // The path goes into the caller's vector right after it is made, before its body is read, so
    // the caller holds it even when a later error stops the read. An empty body "{}" leaves the
    // path with no segments and never asks for its target.
    const std::string name = ReadStringValue();
    IScenePath* path = Made(m_resources->CreateScenePath(), "path");
    paths.push_back(path);
    path->SetName(name);
    m_parser.Expect("{");
    if (m_parser.Accept("}"))
        return;
    // The body may repeat the camera and target groups, and each repeat appends more segments.
    // cameraSpeed is optional and may appear only at the start of a group.
    IScenePath* target = Made(path->GetTargetPath(), "target path");
    do {
        if (AcceptWord("cameraSpeed"))
            path->SetSpeed(ReadNumber());
        m_parser.Expect("camera");
        m_parser.Expect("{");
        ReadPathKeys(path);
        m_parser.Expect("target");
        m_parser.Expect("{");
        ReadPathKeys(target);
    } while (!EndOfBody());
}

// Each key: start, start control, end, end control; 12 numbers with commas.
void cSceneReader::ReadPathKeys(IScenePath* path)
{
    while (!EndOfBody()) {
        sVector3 points[4];
        for (int i = 0; i < 4; ++i) {
            f32* p = &points[i].x;
            for (int j = 0; j < 3; ++j) {
                // Puts a comma before every number except the first, i + j = 0, so a key is 12
                // numbers with 11 commas between them.
                if (i + j > 0)
                    m_parser.Expect(",");
                p[j] = ReadNumber();
            }
        }
        // The file order is start, start control, end, end control, which differs from the field
        // order of sPathSegment. AddSegment keeps the points as read, so no joint smoothing
        // happens here.
        sPathSegment segment;
        segment.start = points[0];
        segment.startControl = points[1];
        segment.end = points[2];
        segment.endControl = points[3];
        path->AddSegment(segment);
    }
}

// --- entities ---

void cSceneReader::ReadEntities(bool withSounds, std::vector<IEntity*>& entities)
{
    // Each entity stays in a releasing holder until release() hands its reference to the vector. A
    // skipped sound jumps past the push with continue, and Unexpected does not return.
    while (!EndOfBody()) {
        tEntityPtr entity;
        if (AcceptWord("water"))
            entity = ReadWater();
        else if (AcceptWord("rain"))
            entity = ReadRain();
        else if (AcceptWord("billboard"))
            entity = ReadBillboard();
        else if (AcceptWord("lensFlare"))
            entity = ReadLensFlare();
        else if (AcceptWord("sky"))
            entity = ReadSky();
        else if (AcceptWord("sound")) {
            if (!withSounds) {
                SkipSound();
                continue;
            }
            entity = ReadSound();
        } else
            Unexpected();
        entities.push_back(entity.release());
    }
}

tEntityPtr cSceneReader::ReadWater()
{
    // The water starts white with zero values, and the properties in the block then overwrite
    // them. Position sets the whole transform to a translation, so a later position replaces an
    // earlier one.
    const sColor white = kOpaqueWhite;
    IWater* water = Made(m_resources->CreateWater(&white, 0.0f, 0.0f, 0.0f), "water");
    tEntityPtr holder(water);
    m_parser.Expect("{");
    while (!EndOfBody()) {
        if (AcceptWord("color"))
            water->SetColor(ReadColor());
        else if (AcceptWord("position"))
            water->SetTransform(sMatrix4::Translation(ReadVector3()).m);
        else if (AcceptWord("speed"))
            water->SetSpeed(ReadNumber());
        else if (AcceptWord("density"))
            water->SetDensity(ReadNumber());
        else if (AcceptWord("level"))
            water->SetLevel(ReadNumber());
        else
            m_parser.Error("unknown water property '%s'", m_parser.GetCurrentToken().text.c_str());
    }
    return holder;
}

tEntityPtr cSceneReader::ReadRain()
{
    IRain* rain = Made(m_resources->CreateRain(1, 32.0f, 2.0f, 10.0f), "rain");
    tEntityPtr holder(rain);
    m_parser.Expect("{");
    while (!EndOfBody()) {
        if (AcceptWord("texture"))
            rain->SetTexture(ReadStringValue().c_str());
        else if (AcceptWord("position"))
            rain->SetTransform(sMatrix4::Translation(ReadVector3()).m);
        else if (AcceptWord("billboardSize")) {
            const sVector2 size = ReadVector2();
            rain->SetBillboardWidth(size.x);
            rain->SetBillboardHeight(size.y);
        } else if (AcceptWord("radius")) {
            const f32 radius = ReadNumber();
            // A non-empty string from RainRadiusProblem is the reason the radius is refused;
            // Invalid reports it on the number's line.
            const std::string problem = RainRadiusProblem(radius);
            if (!problem.empty())
                Invalid("%s", problem.c_str());
            rain->SetRadius(radius);
        } else if (AcceptWord("totalBillboards")) {
            // The count is truncated before the check, so 12.7 becomes 12. The check runs before
            // the cast to u32.
            const f32 total = std::trunc(ReadNumber());
            const std::string problem = RainCountProblem(total);
            if (!problem.empty())
                Invalid("%s", problem.c_str());
            rain->SetTotalBillboards(static_cast<u32>(total));
        } else
            m_parser.Error("unknown rain property '%s'", m_parser.GetCurrentToken().text.c_str());
    }
    return holder;
}

tEntityPtr cSceneReader::ReadBillboard()
{
    IBillboard* billboard = Made(m_resources->CreateBillboard(0.0f, 0.0f), "billboard");
    tEntityPtr holder(billboard);
    m_parser.Expect("{");
    while (!EndOfBody()) {
        if (AcceptWord("position"))
            billboard->SetTransform(sMatrix4::Translation(ReadVector3()).m);
        else if (AcceptWord("texture"))
            billboard->SetTexture(ReadStringValue().c_str());
        else if (AcceptWord("size")) {
            const sVector2 size = ReadVector2();
            billboard->SetWidth(size.x);
            billboard->SetHeight(size.y);
        } else
            m_parser.Error("unknown billboard property '%s'", m_parser.GetCurrentToken().text.c_str());
    }
    return holder;
}

tEntityPtr cSceneReader::ReadLensFlare()
{
    ILensFlare* flare = Made(m_resources->CreateLensFlare(), "lens flare");
    tEntityPtr holder(flare);
    m_parser.Expect("{");
    while (!EndOfBody()) {
        if (AcceptWord("position"))
            flare->SetTransform(sMatrix4::Translation(ReadVector3()).m);
        else if (AcceptWord("boundToCamera")) {
            bool bound = false;
            m_parser.ReadBool(bound);
            flare->SetBoundToCamera(bound);
        } else if (AcceptWord("flare"))
            ReadFlare(flare);
        else
            m_parser.Error("unknown lens flare property '%s'", m_parser.GetCurrentToken().text.c_str());
    }
    return holder;
}

void cSceneReader::ReadFlare(ILensFlare* flare)
{
    // The index is the integer after the word flare and must lie in 0 to kLensFlareElements - 1.
    // An index out of that range is reported on the index's own line.
    int index = 0;
    m_parser.ReadInt(index);
    if (index < 0 || index >= static_cast<int>(kLensFlareElements))
        Invalid("flare index %d out of range 0..%u", index, kLensFlareElements - 1);
    const u32 element = static_cast<u32>(index);
    m_parser.Expect("{");
    while (!EndOfBody()) {
        if (AcceptWord("texture"))
            flare->SetFlareTexture(element, ReadStringValue().c_str());
        else if (AcceptWord("size"))
            flare->SetFlareSize(element, ReadVector2());
        else
            m_parser.Error("unknown flare property '%s'", m_parser.GetCurrentToken().text.c_str());
    }
}

tEntityPtr cSceneReader::ReadSound()
{
    // The source is set as soon as it is read, but position, volume, pitch, rolloff, maxDistance
    // and looped are gathered in locals and applied after the block. That lets them appear in any
    // order relative to source. Missing values are applied as 0 or false, and without a source
    // only the position is applied.
    ISound* entity = Made(m_resources->CreateSound(), "sound");
    tEntityPtr holder(entity);
    sVector3 position;
    f32 volume = 0.0f, pitch = 0.0f, rolloff = 0.0f, maxDistance = 0.0f;
    bool looped = false;
    m_parser.Expect("{");
    while (!EndOfBody()) {
        if (AcceptWord("source"))
            entity->SetSource(ReadStringValue().c_str());
        else if (AcceptWord("position"))
            position = ReadVector3();
        else if (AcceptWord("volume"))
            volume = ReadNumber();
        else if (AcceptWord("pitch"))
            pitch = ReadNumber();
        else if (AcceptWord("rolloff"))
            rolloff = ReadNumber();
        else if (AcceptWord("maxDistance"))
            maxDistance = ReadNumber();
        else if (AcceptWord("looped"))
            m_parser.ReadBool(looped);
        else
            m_parser.Error("unknown sound property '%s'", m_parser.GetCurrentToken().text.c_str());
    }
    entity->SetTransform(sMatrix4::Translation(position).m);
    if (sound::ISoundSource* source = entity->GetSource()) {
        source->SetVolume(volume);
        source->SetPitch(pitch);
        source->SetRolloffFactor(rolloff);
        source->SetMaxDistance(maxDistance);
        source->SetLooped(looped);
    }
    return holder;
}

// Sound blocks hold no nested braces: everything up to the first "}" goes.
void cSceneReader::SkipSound()
{
    // Consumes tokens one by one until the first closing brace. A file that ends first makes
    // EndOfBody throw.
    m_parser.Expect("{");
    while (!EndOfBody())
        m_parser.NextToken();
}

tEntityPtr cSceneReader::ReadSky()
{
    ISky* sky = Made(m_resources->CreateSkyBox(), "sky box");
    tEntityPtr holder(sky);
    // The six faces, bottom included, matched by word in any order. Position and yOffset are tried
    // before this table, and each of them ends its turn with continue.
    static const struct
    {
        const char* word;
        u32 face;
    } kFaces[] = {{"left", SKY_LEFT},   {"right", SKY_RIGHT}, {"top", SKY_TOP},
                  {"bottom", SKY_BOTTOM}, {"front", SKY_FRONT}, {"back", SKY_BACK}};
    m_parser.Expect("{");
    while (!EndOfBody()) {
        if (AcceptWord("position")) {
            sky->SetTransform(sMatrix4::Translation(ReadVector3()).m);
            continue;
        }
        if (AcceptWord("yOffset")) {
            sky->SetYOffset(ReadNumber());
            continue;
        }
        bool known = false;
        for (const auto& face : kFaces) {
            if (AcceptWord(face.word)) {
                sky->SetTexture(face.face, ReadStringValue().c_str());
                known = true;
                break;
            }
        }
        if (!known)
            Unexpected();
    }
    return holder;
}

// --- meshes ---

void cSceneReader::ReadMeshes(std::vector<sSceneMeshNode*>& nodes)
{
    // Only mesh entries are allowed. A null node, whose mesh failed to load, is dropped, and its
    // deleter frees it here.
    while (!EndOfBody()) {
        if (!AcceptWord("mesh"))
            Unexpected();
        if (tMeshNodePtr node = ReadMeshNode())
            nodes.push_back(node.release());
    }
}

// Null for a placement whose mesh cannot be loaded: it is skipped with an
// error line and the rest of the scene loads.
tMeshNodePtr cSceneReader::ReadMeshNode()
{
    tMeshNodePtr node(new sSceneMeshNode());
    bool failed = false;
    m_parser.Expect("{");
    while (!EndOfBody()) {
        if (AcceptWord("mesh")) {
            // The line is taken before the name is read, so the log line points at the file name's
            // token.
            const u32 line = m_parser.GetCurrentToken().line;
            const std::string file = ReadStringValue();
            // A repeated mesh word releases the earlier mesh first, and failed reflects only the
            // last one. A node with no mesh word at all is returned with a null mesh.
            if (node->mesh)
                node->mesh->Release();
            node->mesh = m_resources->CreateMesh(file, kSceneMeshLoadFlags);
            failed = !node->mesh;
            if (failed)
                LogError("cSerializer::ReadSceneMeshes : %s( %u ) : failed to load mesh '%s', placement skipped\n",
                         m_parser.GetSourceName().c_str(), line, file.c_str());
        } else if (AcceptWord("transform"))
            m_parser.ReadVector(node->world.m, 16);
        else
            m_parser.Error("unknown mesh propery '%s'", m_parser.GetCurrentToken().text.c_str());
    }
    return failed ? nullptr : std::move(node);
}

// --- writers ---

// Enough decimals for any float to read back exactly.
constexpr int kMaxDecimals = 160;

// Two passes: the first measures the text on a va_copy, because it consumes the arguments, and the
// second fills a buffer one byte longer for the NUL, which resize then drops. An empty result or a
// negative length from vsnprintf gives an empty string.
std::string FormatText(const char* format, va_list args)
{
    va_list copy;
    va_copy(copy, args);
    const int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (length <= 0)
        return {};
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    std::vsnprintf(text.data(), text.size(), format, args);
    text.resize(static_cast<std::size_t>(length));
    return text;
}

// Fixed notation never uses an exponent. The largest float, about 3.4e38, has 39 digits before the
// point, so with a sign, the point and 160 decimals the text is about 201 characters, within the
// 512-byte buffer.
std::string Decimals(int decimals, f64 value)
{
    char text[512];
    std::snprintf(text, sizeof(text), "%.*f", decimals, value);
    return text;
}

// Prints scene text in the form the reader takes back unchanged: numbers
// without exponents that read back to the same float, names with their
// backslashes escaped. What the file cannot carry
// is refused with a cException naming the writer. A print that falls short
// ends the printing; Ok then stays false.
class cSceneWriter
{
public:
    // The origin names the writing function in every exception the writer throws.
    cSceneWriter(IFile* file, const char* origin) : m_file(file), m_origin(origin) {}

    void Print(const char* format, ...) __attribute__((format(printf, 2, 3)));
    bool Ok() const { return m_ok; }

    // At least `decimals` decimals, more where the value needs them.
    std::string Number(f32 value, int decimals) const;
    // The values separated by ", ".
    std::string Numbers(const f32* values, int count, int decimals) const;
    // Red, green and blue as numbers that read back to the same bytes.
    std::string Color(const sColor& color, int decimals) const;
    // In double quotes.
    std::string Name(const std::string& name) const;

private:
    std::string Channel(u8 channel, int decimals) const;

    IFile* m_file;
    const char* m_origin;
    bool m_ok = true;
};

// After one short write every later Print does nothing, so the writer function reports the failure
// once, through Ok.
void cSceneWriter::Print(const char* format, ...)
{
    if (!m_ok)
        return;
    va_list args;
    va_start(args, format);
    const std::string text = FormatText(format, args);
    va_end(args);
    // Written whole: IFile::Printf would cut a text past 4096 characters.
    const u32 length = static_cast<u32>(text.size());
    m_ok = m_file->Write(text.data(), 1, length) == length;
}

// Tries more decimals, starting at the given minimum, until strtof gives back the same bits.
// Comparing bytes keeps the sign of -0.0. For example, 0.5 with 4 decimals is done at once as
// 0.5000, while 1e-5 gives 0.0000 at 4 decimals, reads back as 0 and so needs more. NaN, infinity,
// or no match within kMaxDecimals throws.
std::string cSceneWriter::Number(f32 value, int decimals) const
{
    if (std::isfinite(value)) {
        for (int d = decimals; d <= kMaxDecimals; ++d) {
            std::string text = Decimals(d, value);
            const f32 read = std::strtof(text.c_str(), nullptr);
            if (std::memcmp(&read, &value, sizeof(value)) == 0)
                return text;
        }
    }
    ThrowException("%s : the number %g cannot be written", m_origin, value);
}

std::string cSceneWriter::Numbers(const f32* values, int count, int decimals) const
{
    std::string text;
    for (int i = 0; i < count; ++i)
        text += (i ? ", " : "") + Number(values[i], decimals);
    return text;
}

// The reader takes a channel as the number times 255, truncated: the byte
// over 255 is kept where it reads back, else the middle of the byte's range.
std::string cSceneWriter::Channel(u8 channel, int decimals) const
{
    // At each decimal count, the exact value c/255 is tried first and then the middle of the
    // byte's range. Example: channel 128 at 2 decimals gives 0.50 for both, which reads back as
    // 127.5, truncated to 127. At 3 decimals, 0.502 gives 128.01, truncated to 128, so 0.502 is
    // written.
    for (int d = decimals;; ++d) {
        for (const f64 value : {channel / 255.0, (channel + 0.5) / 255.0}) {
            std::string text = Decimals(d, value);
            if (sColor::FromFloat(std::strtof(text.c_str(), nullptr)) == channel)
                return text;
        }
    }
}

std::string cSceneWriter::Color(const sColor& color, int decimals) const
{
    // Alpha is not written; the reader always sets it to 255.
    return Channel(color.r, decimals) + ", " + Channel(color.g, decimals) + ", " + Channel(color.b, decimals);
}

// The reader's strings end at a double quote, and a NUL cannot be carried either, so both are
// refused. Backslashes are doubled, so a\b is written as "a\\b". The NUL message shows the byte as
// \0 between the two halves of the name.
std::string cSceneWriter::Name(const std::string& name) const
{
    if (name.find('"') != std::string::npos)
        ThrowException("%s : the name '%s' holds a double quote, which the scene file cannot carry", m_origin,
                       name.c_str());
    if (const std::size_t nul = name.find('\0'); nul != std::string::npos)
        ThrowException("%s : the name '%s\\0%s' holds a NUL byte, which the scene file cannot carry", m_origin,
                       name.substr(0, nul).c_str(), name.substr(nul + 1).c_str());
    std::string text = "\"";
    for (const char c : name)
        text += c == '\\' ? "\\\\" : std::string(1, c);
    return text + "\"";
}

const char* Bool(bool value)
{
    return value ? "true" : "false";
}

void WritePosition(cSceneWriter& out, IEntity* entity)
{
    // Writes only elements 12 to 14 of the transform. The reader rebuilds a pure translation from
    // these three numbers.
    out.Print("\t\tposition\t(%s)\n", out.Numbers(&entity->GetTransform()->m[12], 3, 4).c_str());
}

void WriteWater(cSceneWriter& out, IWater* water)
{
    out.Print("\twater {\n");
    WritePosition(out, water);
    out.Print("\t\tcolor\t(%s)\n", out.Color(water->GetColor(), 4).c_str());
    out.Print("\t\tdensity\t%s\n", out.Number(water->GetDensity(), 4).c_str());
    out.Print("\t\tlevel\t%s\n", out.Number(water->GetLevel(), 4).c_str());
    out.Print("\t\tspeed\t%s\n", out.Number(water->GetSpeed(), 4).c_str());
    out.Print("\t}\n");
}

void WriteRain(cSceneWriter& out, IRain* rain)
{
    const f32 size[2] = {rain->GetBillboardWidth(), rain->GetBillboardHeight()};
    out.Print("\train {\n");
    WritePosition(out, rain);
    out.Print("\t\ttexture\t%s\n", out.Name(rain->GetTextureName()).c_str());
    out.Print("\t\tbillboardSize\t(%s)\n", out.Numbers(size, 2, 2).c_str());
    // The count goes out as a float with two decimals, 250 as 250.00, and the reader truncates it
    // back to an integer.
    out.Print("\t\ttotalBillboards\t%s\n", out.Number(static_cast<f32>(rain->GetTotalBillboards()), 2).c_str());
    out.Print("\t\tradius\t%s\n", out.Number(rain->GetRadius(), 2).c_str());
    out.Print("\t}\n");
}

void WriteBillboard(cSceneWriter& out, IBillboard* billboard)
{
    const f32 size[2] = {billboard->GetWidth(), billboard->GetHeight()};
    out.Print("\tbillboard {\n");
    WritePosition(out, billboard);
    out.Print("\t\ttexture\t%s\n", out.Name(billboard->GetTextureName()).c_str());
    out.Print("\t\tsize\t(%s)\n", out.Numbers(size, 2, 2).c_str());
    out.Print("\t}\n");
}

void WriteLensFlare(cSceneWriter& out, ILensFlare* flare)
{
    out.Print("\tlensFlare {\n");
    WritePosition(out, flare);
    out.Print("\t\tboundToCamera\t%s\n", Bool(flare->IsBoundToCamera()));
    for (u32 i = 0; i < kLensFlareElements; ++i) {
        const char* texture = flare->GetFlareTextureName(i);
        // Slots with a null or empty texture are left out, sizes included. The slot index is
        // written so that the reader puts each flare back into the same slot.
        if (!texture || !*texture)
            continue;
        const sVector2& size = flare->GetFlareSize(i);
        out.Print("\t\tflare %d {\n", static_cast<int>(i));
        out.Print("\t\t\ttexture\t%s\n", out.Name(texture).c_str());
        out.Print("\t\t\tsize\t(%s)\n", out.Numbers(&size.x, 2, 2).c_str());
        out.Print("\t\t}\n");
    }
    out.Print("\t}\n");
}

void WriteSound(cSceneWriter& out, ISound* entity)
{
    sound::ISoundSource* source = entity->GetSource();
    // An entity without a source writes nothing at all, so it does not appear in the file.
    if (!source)
        return;
    out.Print("\tsound {\n");
    WritePosition(out, entity);
    out.Print("\t\tsource\t%s\n", out.Name(source->GetFileName()).c_str());
    out.Print("\t\tlooped\t%s\n", Bool(source->IsLooped()));
    out.Print("\t\tvolume\t%s\n", out.Number(source->GetVolume(), 4).c_str());
    out.Print("\t\tpitch\t%s\n", out.Number(source->GetPitch(), 4).c_str());
    out.Print("\t\trolloff\t%s\n", out.Number(source->GetRolloffFactor(), 5).c_str());
    out.Print("\t\tmaxDistance\t%s\n", out.Number(source->GetMaxDistance(), 5).c_str());
    out.Print("\t}\n");
}

void WriteSky(cSceneWriter& out, ISky* sky)
{
    static const struct
    {
        const char* word;
        u32 face;
    } kFaces[] = {{"left", SKY_LEFT}, {"right", SKY_RIGHT}, {"front", SKY_FRONT},
                  {"back", SKY_BACK}, {"top", SKY_TOP},     {"bottom", SKY_BOTTOM}};
    out.Print("\tsky {\n");
    WritePosition(out, sky);
    out.Print("\t\tyOffset\t%s\n", out.Number(sky->GetYOffset(), 4).c_str());
    for (const auto& face : kFaces) {
        const char* texture = sky->GetTextureName(face.face);
        if (texture && *texture)
            out.Print("\t\t%s\t%s\n", face.word, out.Name(texture).c_str());
    }
    out.Print("\t}\n");
}

void WriteEntity(cSceneWriter& out, IEntity* entity)
{
    // The type tag picks the writer, and the dynamic_cast must also succeed. Any other type, or a
    // tag that does not match the object, writes nothing.
    switch (entity->GetType()) {
    case ENTITY_WATER:
        if (auto* water = dynamic_cast<IWater*>(entity))
            WriteWater(out, water);
        break;
    case ENTITY_RAIN:
        if (auto* rain = dynamic_cast<IRain*>(entity))
            WriteRain(out, rain);
        break;
    case ENTITY_BILLBOARD:
        if (auto* billboard = dynamic_cast<IBillboard*>(entity))
            WriteBillboard(out, billboard);
        break;
    case ENTITY_LENS_FLARE:
        if (auto* flare = dynamic_cast<ILensFlare*>(entity))
            WriteLensFlare(out, flare);
        break;
    case ENTITY_SOUND:
        if (auto* sound = dynamic_cast<ISound*>(entity))
            WriteSound(out, sound);
        break;
    case ENTITY_SKY:
        if (auto* sky = dynamic_cast<ISky*>(entity))
            WriteSky(out, sky);
        break;
    default:
        break;
    }
}

// Start, start control, end, end control.
void WriteSegment(cSceneWriter& out, const sPathSegment& s)
{
    // Same order as ReadPathKeys reads: start, start control, end, end control, as 12
    // comma-separated numbers.
    out.Print("\t\t\t%s, %s, %s, %s\n", out.Numbers(&s.start.x, 3, 4).c_str(),
              out.Numbers(&s.startControl.x, 3, 4).c_str(), out.Numbers(&s.end.x, 3, 4).c_str(),
              out.Numbers(&s.endControl.x, 3, 4).c_str());
}

void WriteSegments(cSceneWriter& out, const char* name, IScenePath* path)
{
    out.Print("\t\t%s {\n", name);
    // A null path, such as the target of a target path, gives an empty block, which the reader
    // reads as having no keys.
    if (path) {
        for (const auto& segment : path->GetSegments())
            WriteSegment(out, *segment);
    }
    out.Print("\t\t}\n");
}

// --- files ---

tFilePtr OpenForReading(const std::string& fileName)
{
    // Null when there is no file system or the file cannot be opened; WithReadFile then returns
    // false.
    if (!g_pFileSystem)
        return nullptr;
    return tFilePtr(g_pFileSystem->OpenFile(fileName.c_str()));
}

template <class Body>
bool WithReadFile(const std::string& fileName, Body body)
{
    tFilePtr file = OpenForReading(fileName);
    return file ? body(file.get()) : false;
}

bool FileFailed(const char* origin, const cException& e)
{
    LogError("%s : %s\n", origin, e.GetMessage());
    return false;
}

// Replaces the file whole: true only when the body wrote everything and all
// of it is in the file's place; otherwise the old file stays. A failing disk
// is logged; what the body refuses is thrown on.
template <class Body>
bool WithWriteFile(const char* origin, const std::string& fileName, Body body)
{
    // The replacement is built inside the try block so that a failure to create it is only logged.
    // If the body returns false, the function returns before Commit. Exceptions from the body,
    // such as a name the writer refuses, pass on to the caller.
    std::optional<cFileReplacement> file;
    try {
        file.emplace(fileName);
    } catch (const cException& e) {
        return FileFailed(origin, e);
    }
    if (!body(file->GetFile()))
        return false;
    try {
        file->Commit();
    } catch (const cException& e) {
        return FileFailed(origin, e);
    }
    return true;
}

} // namespace

cSerializer::cSerializer(IResourceManager* resourceManager) : m_resourceManager(resourceManager)
{
    // These characters become tokens of their own, so "{", "(" and "," need no spaces around them
    // in the file.
    AddDelimiter("{ } - ( ) ,");
}

bool cSerializer::FindBlock(IFile* file, const char* keyword)
{
    // The whole file becomes the parser's source under the name "memory". An unreadable or empty
    // file gives empty text, so the scan finds nothing.
    std::unique_ptr<u8[]> bytes = file->ReadAll();
    std::string text;
    if (bytes)
        text.assign(reinterpret_cast<const char*>(bytes.get()), file->GetSize());
    SetSource(text, "memory");
    while (!IsEnd()) {
        // Only a keyword at brace depth 0 counts, so the same word inside another block is passed
        // over. The keyword and its "{" are consumed before the reader starts.
        if (GetBraceDepth() <= 0 && GetCurrentToken().kind == TOKEN_WORD && TokenIs(keyword)) {
            NextToken();
            Expect("{");
            return true;
        }
        NextToken();
    }
    return false;
}

// --- terrain (file-name forms; the binary format lives with the terrain file code) ---

bool cSerializer::WriteTerrainFile(const std::string& fileName, ITerrain* terrain)
{
    return WithWriteFile("cSerializer::WriteTerrainFile", fileName,
                         [&](IFile* file) { return WriteTerrain(file, terrain); });
}

ITerrain* cSerializer::ReadTerrainFile(const std::string& fileName, IProgressCallback* progress)
{
    tFilePtr file = OpenForReading(fileName);
    return file ? ReadTerrain(file.get(), progress) : nullptr;
}

// --- environment ---

bool cSerializer::WriteEnvironmentFile(const std::string& fileName, IEnvironment* environment)
{
    return WithWriteFile("cSerializer::WriteEnvironmentFile", fileName,
                         [&](IFile* file) { return WriteEnvironment(file, environment); });
}

bool cSerializer::WriteEnvironment(IFile* file, IEnvironment* environment)
{
    if (!file)
        ThrowException("cSerializer::WriteEnvironment : NULL pointer to file");
    if (!environment)
        ThrowException("cSerializer::WriteEnvironment : NULL pointer to environment");
    cSceneWriter out(file, "cSerializer::WriteEnvironment");
    out.Print("environment {\n");
    if (environment->IsFogEnabled()) {
        out.Print("\tfog {\n");
        // Fog density gets at least 6 decimals and the fog color at least 2 per channel. The
        // ambient sound is written only when it is non-empty.
        out.Print("\t\tdensity\t%s\n", out.Number(environment->GetFogDensity(), 6).c_str());
        out.Print("\t\tcolor\t(%s)\n", out.Color(environment->GetFogColor(), 2).c_str());
        out.Print("\t}\n\n");
    }
    if (!environment->GetAmbientSound().empty()) {
        out.Print("\tsounds {\n");
        out.Print("\t\tambient\t%s\n", out.Name(environment->GetAmbientSound()).c_str());
        out.Print("\t}\n");
    }
    out.Print("}\n\n");
    return out.Ok();
}

bool cSerializer::ReadEnvironmentFile(const std::string& fileName, IEnvironment* environment)
{
    return WithReadFile(fileName, [&](IFile* file) { return ReadEnvironment(file, environment); });
}

bool cSerializer::ReadEnvironment(IFile* file, IEnvironment* environment)
{
    if (!file)
        ThrowException("cSerializer::ReadEnvironment : NULL pointer to file");
    if (!environment)
        ThrowException("cSerializer::ReadEnvironment : NULL pointer to environment");
    // Returns true even when the file has no environment block; parse errors are thrown, not
    // returned.
    if (FindBlock(file, "environment"))
        cSceneReader(*this, m_resourceManager).ReadEnvironment(environment);
    return true;
}

// --- paths ---

bool cSerializer::WritePathsFile(const std::string& fileName, const std::vector<IScenePath*>& paths)
{
    // An empty list writes nothing and leaves any existing file as it is, yet still returns true.
    if (paths.empty())
        return true;
    return WithWriteFile("cSerializer::WritePathsFile", fileName,
                         [&](IFile* file) { return WritePaths(file, paths); });
}

bool cSerializer::WritePaths(IFile* file, const std::vector<IScenePath*>& paths)
{
    if (!file)
        ThrowException("cSerializer::WritePaths : NULL pointer to file");
    if (paths.empty())
        return true;
    cSceneWriter out(file, "cSerializer::WritePaths");
    out.Print("paths {\n");
    for (IScenePath* path : paths) {
        out.Print("\tpath %s {\n", out.Name(path->GetName()).c_str());
        // cameraSpeed is always written, followed by the camera segments and then the target
        // path's segments.
        out.Print("\t\tcameraSpeed\t%s\n", out.Number(path->GetSpeed(), 4).c_str());
        WriteSegments(out, "camera", path);
        WriteSegments(out, "target", path->GetTargetPath());
        out.Print("\t}\n");
    }
    out.Print("}\n\n");
    return out.Ok();
}

bool cSerializer::ReadScenePathsFile(const std::string& fileName, std::vector<IScenePath*>& paths)
{
    return WithReadFile(fileName, [&](IFile* file) { return ReadScenePaths(file, paths); });
}

bool cSerializer::ReadScenePaths(IFile* file, std::vector<IScenePath*>& paths)
{
    if (!file)
        ThrowException("cSerializer::ReadScenePaths : NULL pointer to file");
    // Read paths are appended to what the vector already holds.
    if (FindBlock(file, "paths"))
        cSceneReader(*this, m_resourceManager).ReadPaths(paths);
    return true;
}

// --- entities ---

bool cSerializer::WriteEntities(IFile* file, const std::vector<IEntity*>& entities)
{
    if (!file)
        ThrowException("cSerializer::WriteEntities : NULL pointer to file");
    // An empty list prints nothing. Through WriteEntitiesFile this still replaces the file,
    // leaving an empty one.
    if (entities.empty())
        return true;
    cSceneWriter out(file, "cSerializer::WriteEntities");
    out.Print("entities {\n");
    for (IEntity* entity : entities)
        WriteEntity(out, entity);
    out.Print("}\n\n");
    return out.Ok();
}

bool cSerializer::WriteEntitiesFile(const std::string& fileName, const std::vector<IEntity*>& entities)
{
    return WithWriteFile("cSerializer::WriteEntitiesFile", fileName,
                         [&](IFile* file) { return WriteEntities(file, entities); });
}

bool cSerializer::ReadEntities(IFile* file, bool withSounds, std::vector<IEntity*>& entities)
{
    if (!file)
        ThrowException("cSerializer::ReadEntities : NULL pointer to file");
    if (FindBlock(file, "entities"))
        cSceneReader(*this, m_resourceManager).ReadEntities(withSounds, entities);
    return true;
}

bool cSerializer::ReadEntitiesFile(const std::string& fileName, bool withSounds, std::vector<IEntity*>& entities)
{
    return WithReadFile(fileName, [&](IFile* file) { return ReadEntities(file, withSounds, entities); });
}

// --- meshes ---

bool cSerializer::WriteSceneMeshes(IFile* file, const std::vector<sSceneMeshNode*>& nodes)
{
    if (!file)
        ThrowException("cSerializer::WriteSceneMeshes : NULL pointer to file");
    if (nodes.empty())
        return true;
    cSceneWriter out(file, "cSerializer::WriteSceneMeshes");
    out.Print("meshes {\n");
    for (const sSceneMeshNode* node : nodes) {
        // Nodes without a mesh are left out, since the reader drops such placements anyway.
        if (!node->mesh)
            continue;
        out.Print("\tmesh {\n");
        out.Print("\t\tmesh\t%s\n", out.Name(node->mesh->GetName()).c_str());
        // All 16 elements of the world matrix are written inside parentheses, in the order that
        // ReadMeshNode reads them back.
        out.Print("\t\ttransform\t (%s )\n", out.Numbers(node->world.m, 16, 4).c_str());
        out.Print("\t}\n");
    }
    out.Print("}\n\n");
    return out.Ok();
}

bool cSerializer::WriteSceneMeshesFile(const std::string& fileName, const std::vector<sSceneMeshNode*>& nodes)
{
    return WithWriteFile("cSerializer::WriteSceneMeshesFile", fileName,
                         [&](IFile* file) { return WriteSceneMeshes(file, nodes); });
}

bool cSerializer::ReadSceneMeshes(IFile* file, std::vector<sSceneMeshNode*>& nodes)
{
    if (!file)
        ThrowException("cSerializer::ReadSceneMeshes : NULL pointer to file");
    // Read nodes are appended to the vector. Placements whose mesh fails to load are only logged
    // and skipped.
    if (FindBlock(file, "meshes"))
        cSceneReader(*this, m_resourceManager).ReadMeshes(nodes);
    return true;
}

bool cSerializer::ReadSceneMeshesFile(const std::string& fileName, std::vector<sSceneMeshNode*>& nodes)
{
    return WithReadFile(fileName, [&](IFile* file) { return ReadSceneMeshes(file, nodes); });
}

} // namespace quorbel::scene
