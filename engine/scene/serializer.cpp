#include "scene/serializer.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <memory>

#include "core/color.h"
#include "core/engine.h"
#include "core/exception.h"
#include "core/file.h"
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

constexpr u32 kMaxRainBillboards = 16384;
constexpr f32 kMinRainRadius = 2.0f;

struct sEntityReleaser
{
    void operator()(IEntity* entity) const { entity->Release(); }
};
using tEntityPtr = std::unique_ptr<IEntity, sEntityReleaser>;

// A mesh node that gives its mesh reference back unless it is handed on.
struct sMeshNodeDeleter
{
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
    cSceneReader(cParser& parser, IResourceManager* resources) : m_parser(parser), m_resources(resources) {}

    void ReadEnvironment(IEnvironment* environment);
    void ReadPaths(std::vector<IScenePath*>& paths);
    void ReadEntities(bool withSounds, std::vector<IEntity*>& entities);
    void ReadMeshes(std::vector<sSceneMeshNode*>& nodes);

private:
    bool EndOfBody();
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
    char message[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(message, sizeof(message), format, args);
    va_end(args);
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
    if (!object)
        m_parser.Error("failed to create %s", what);
    return object;
}

// --- environment ---

void cSceneReader::ReadEnvironment(IEnvironment* environment)
{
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
    const std::string name = ReadStringValue();
    IScenePath* path = Made(m_resources->CreateScenePath(), "path");
    paths.push_back(path);
    path->SetName(name);
    m_parser.Expect("{");
    if (m_parser.Accept("}"))
        return;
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
                if (i + j > 0)
                    m_parser.Expect(",");
                p[j] = ReadNumber();
            }
        }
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
            // The drop sizes grow with (r - 2) / (radius - 2).
            if (!(radius > kMinRainRadius))
                Invalid("rain radius must be greater than %g, found %g", kMinRainRadius, radius);
            rain->SetRadius(radius);
        } else if (AcceptWord("totalBillboards")) {
            const f32 total = std::trunc(ReadNumber());
            if (!(total >= 0.0f && total <= static_cast<f32>(kMaxRainBillboards)))
                Invalid("totalBillboards must be between 0 and %u, found %g", kMaxRainBillboards, total);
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
    m_parser.Expect("{");
    while (!EndOfBody())
        m_parser.NextToken();
}

tEntityPtr cSceneReader::ReadSky()
{
    ISky* sky = Made(m_resources->CreateSkyBox(), "sky box");
    tEntityPtr holder(sky);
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
            const u32 line = m_parser.GetCurrentToken().line;
            const std::string file = ReadStringValue();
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

const char* Bool(bool value)
{
    return value ? "true" : "false";
}

void WritePosition(IFile* file, IEntity* entity)
{
    const sMatrix4& m = *entity->GetTransform();
    file->Printf("\t\tposition\t(%2.4f, %2.4f, %2.4f)\n", m.m[12], m.m[13], m.m[14]);
}

void WriteWater(IFile* file, IWater* water)
{
    const sColor color = water->GetColor();
    file->Printf("\twater {\n");
    WritePosition(file, water);
    file->Printf("\t\tcolor\t(%2.4f, %2.4f, %2.4f)\n", color.r / 255.0, color.g / 255.0, color.b / 255.0);
    file->Printf("\t\tdensity\t%2.4f\n", water->GetDensity());
    file->Printf("\t\tlevel\t%2.4f\n", water->GetLevel());
    file->Printf("\t\tspeed\t%2.4f\n", water->GetSpeed());
    file->Printf("\t}\n");
}

void WriteRain(IFile* file, IRain* rain)
{
    file->Printf("\train {\n");
    WritePosition(file, rain);
    file->Printf("\t\ttexture\t\"%s\"\n", rain->GetTextureName());
    file->Printf("\t\tbillboardSize\t(%2.2f, %2.2f)\n", rain->GetBillboardWidth(), rain->GetBillboardHeight());
    file->Printf("\t\ttotalBillboards\t%2.2f\n", static_cast<f64>(rain->GetTotalBillboards()));
    file->Printf("\t\tradius\t%2.2f\n", rain->GetRadius());
    file->Printf("\t}\n");
}

void WriteBillboard(IFile* file, IBillboard* billboard)
{
    file->Printf("\tbillboard {\n");
    WritePosition(file, billboard);
    file->Printf("\t\ttexture\t\"%s\"\n", billboard->GetTextureName());
    file->Printf("\t\tsize\t(%2.2f, %2.2f)\n", billboard->GetWidth(), billboard->GetHeight());
    file->Printf("\t}\n");
}

void WriteLensFlare(IFile* file, ILensFlare* flare)
{
    file->Printf("\tlensFlare {\n");
    WritePosition(file, flare);
    file->Printf("\t\tboundToCamera\t%s\n", Bool(flare->IsBoundToCamera()));
    for (u32 i = 0; i < kLensFlareElements; ++i) {
        const char* texture = flare->GetFlareTextureName(i);
        if (!texture || !*texture)
            continue;
        const sVector2& size = flare->GetFlareSize(i);
        file->Printf("\t\tflare %d {\n", static_cast<int>(i));
        file->Printf("\t\t\ttexture\t\"%s\"\n", texture);
        file->Printf("\t\t\tsize\t(%2.2f, %2.2f)\n", size.x, size.y);
        file->Printf("\t\t}\n");
    }
    file->Printf("\t}\n");
}

void WriteSound(IFile* file, ISound* entity)
{
    sound::ISoundSource* source = entity->GetSource();
    if (!source)
        return;
    file->Printf("\tsound {\n");
    WritePosition(file, entity);
    file->Printf("\t\tsource\t\"%s\"\n", source->GetFileName().c_str());
    file->Printf("\t\tlooped\t%s\n", Bool(source->IsLooped()));
    file->Printf("\t\tvolume\t%2.4f\n", source->GetVolume());
    file->Printf("\t\tpitch\t%2.4f\n", source->GetPitch());
    file->Printf("\t\trolloff\t%4.5f\n", source->GetRolloffFactor());
    file->Printf("\t\tmaxDistance\t%4.5f\n", source->GetMaxDistance());
    file->Printf("\t}\n");
}

void WriteSky(IFile* file, ISky* sky)
{
    static const struct
    {
        const char* word;
        u32 face;
    } kFaces[] = {{"left", SKY_LEFT}, {"right", SKY_RIGHT}, {"front", SKY_FRONT},
                  {"back", SKY_BACK}, {"top", SKY_TOP},     {"bottom", SKY_BOTTOM}};
    file->Printf("\tsky {\n");
    WritePosition(file, sky);
    file->Printf("\t\tyOffset\t%2.4f\n", sky->GetYOffset());
    for (const auto& face : kFaces) {
        const char* texture = sky->GetTextureName(face.face);
        if (texture && *texture)
            file->Printf("\t\t%s\t\"%s\"\n", face.word, texture);
    }
    file->Printf("\t}\n");
}

void WriteEntity(IFile* file, IEntity* entity)
{
    switch (entity->GetType()) {
    case ENTITY_WATER:
        if (auto* water = dynamic_cast<IWater*>(entity))
            WriteWater(file, water);
        break;
    case ENTITY_RAIN:
        if (auto* rain = dynamic_cast<IRain*>(entity))
            WriteRain(file, rain);
        break;
    case ENTITY_BILLBOARD:
        if (auto* billboard = dynamic_cast<IBillboard*>(entity))
            WriteBillboard(file, billboard);
        break;
    case ENTITY_LENS_FLARE:
        if (auto* flare = dynamic_cast<ILensFlare*>(entity))
            WriteLensFlare(file, flare);
        break;
    case ENTITY_SOUND:
        if (auto* sound = dynamic_cast<ISound*>(entity))
            WriteSound(file, sound);
        break;
    case ENTITY_SKY:
        if (auto* sky = dynamic_cast<ISky*>(entity))
            WriteSky(file, sky);
        break;
    default:
        break;
    }
}

void WriteSegment(IFile* file, const sPathSegment& s)
{
    file->Printf("\t\t\t%2.4f, %2.4f, %2.4f, %2.4f, %2.4f, %2.4f, ", s.start.x, s.start.y, s.start.z,
                 s.startControl.x, s.startControl.y, s.startControl.z);
    file->Printf("%2.4f, %2.4f, %2.4f, %2.4f, %2.4f, %2.4f\n", s.end.x, s.end.y, s.end.z, s.endControl.x,
                 s.endControl.y, s.endControl.z);
}

void WriteSegments(IFile* file, const char* name, IScenePath* path)
{
    file->Printf("\t\t%s {\n", name);
    if (path) {
        for (const auto& segment : path->GetSegments())
            WriteSegment(file, *segment);
    }
    file->Printf("\t\t}\n");
}

// --- files ---

tFilePtr OpenForReading(const std::string& fileName)
{
    if (!g_pFileSystem)
        return nullptr;
    return tFilePtr(g_pFileSystem->OpenFile(fileName.c_str()));
}

tFilePtr OpenForWriting(const std::string& fileName, const char* mode)
{
    if (!g_pFileSystem)
        return nullptr;
    try {
        return tFilePtr(g_pFileSystem->OpenFile(fileName.c_str(), mode));
    } catch (const cException&) {
        return nullptr;
    }
}

template <class Body>
bool WithReadFile(const std::string& fileName, Body body)
{
    tFilePtr file = OpenForReading(fileName);
    return file ? body(file.get()) : false;
}

template <class Body>
bool WithWriteFile(const std::string& fileName, Body body)
{
    tFilePtr file = OpenForWriting(fileName, "wt");
    return file ? body(file.get()) : false;
}

} // namespace

cSerializer::cSerializer(IResourceManager* resourceManager) : m_resourceManager(resourceManager)
{
    AddDelimiter("{ } - ( ) ,");
}

bool cSerializer::FindBlock(IFile* file, const char* keyword)
{
    std::unique_ptr<u8[]> bytes = file->ReadAll();
    std::string text;
    if (bytes)
        text.assign(reinterpret_cast<const char*>(bytes.get()), file->GetSize());
    SetSource(text, "memory");
    while (!IsEnd()) {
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
    tFilePtr file = OpenForWriting(fileName, "wb");
    return file ? WriteTerrain(file.get(), terrain) : false;
}

ITerrain* cSerializer::ReadTerrainFile(const std::string& fileName, IProgressCallback* progress)
{
    tFilePtr file = OpenForReading(fileName);
    return file ? ReadTerrain(file.get(), progress) : nullptr;
}

// --- environment ---

bool cSerializer::WriteEnvironmentFile(const std::string& fileName, IEnvironment* environment)
{
    return WithWriteFile(fileName, [&](IFile* file) { return WriteEnvironment(file, environment); });
}

bool cSerializer::WriteEnvironment(IFile* file, IEnvironment* environment)
{
    if (!file)
        ThrowException("cSerializer::WriteEnvironment : NULL pointer to file");
    if (!environment)
        ThrowException("cSerializer::WriteEnvironment : NULL pointer to environment");
    file->Printf("environment {\n");
    if (environment->IsFogEnabled()) {
        const sColor color = environment->GetFogColor();
        file->Printf("\tfog {\n");
        file->Printf("\t\tdensity\t%1.6f\n", environment->GetFogDensity());
        file->Printf("\t\tcolor\t(%2.2f, %2.2f, %2.2f)\n", color.r / 255.0, color.g / 255.0, color.b / 255.0);
        file->Printf("\t}\n\n");
    }
    if (!environment->GetAmbientSound().empty()) {
        file->Printf("\tsounds {\n");
        file->Printf("\t\tambient\t\"%s\"\n", environment->GetAmbientSound().c_str());
        file->Printf("\t}\n");
    }
    file->Printf("}\n\n");
    return true;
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
    if (FindBlock(file, "environment"))
        cSceneReader(*this, m_resourceManager).ReadEnvironment(environment);
    return true;
}

// --- paths ---

bool cSerializer::WritePathsFile(const std::string& fileName, const std::vector<IScenePath*>& paths)
{
    if (paths.empty())
        return true;
    return WithWriteFile(fileName, [&](IFile* file) { return WritePaths(file, paths); });
}

bool cSerializer::WritePaths(IFile* file, const std::vector<IScenePath*>& paths)
{
    if (!file)
        ThrowException("cSerializer::WritePaths : NULL pointer to file");
    if (paths.empty())
        return true;
    file->Printf("paths {\n");
    for (IScenePath* path : paths) {
        file->Printf("\tpath \"%s\" {\n", path->GetName().c_str());
        file->Printf("\t\tcameraSpeed\t%2.4f\n", path->GetSpeed());
        WriteSegments(file, "camera", path);
        WriteSegments(file, "target", path->GetTargetPath());
        file->Printf("\t}\n");
    }
    file->Printf("}\n\n");
    return true;
}

bool cSerializer::ReadScenePathsFile(const std::string& fileName, std::vector<IScenePath*>& paths)
{
    return WithReadFile(fileName, [&](IFile* file) { return ReadScenePaths(file, paths); });
}

bool cSerializer::ReadScenePaths(IFile* file, std::vector<IScenePath*>& paths)
{
    if (!file)
        ThrowException("cSerializer::ReadScenePaths : NULL pointer to file");
    if (FindBlock(file, "paths"))
        cSceneReader(*this, m_resourceManager).ReadPaths(paths);
    return true;
}

// --- entities ---

bool cSerializer::WriteEntities(IFile* file, const std::vector<IEntity*>& entities)
{
    if (!file)
        ThrowException("cSerializer::WriteEntities : NULL pointer to file");
    if (entities.empty())
        return true;
    file->Printf("entities {\n");
    for (IEntity* entity : entities)
        WriteEntity(file, entity);
    file->Printf("}\n\n");
    return true;
}

bool cSerializer::WriteEntitiesFile(const std::string& fileName, const std::vector<IEntity*>& entities)
{
    return WithWriteFile(fileName, [&](IFile* file) { return WriteEntities(file, entities); });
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
    file->Printf("meshes {\n");
    for (const sSceneMeshNode* node : nodes) {
        if (!node->mesh)
            continue;
        file->Printf("\tmesh {\n");
        file->Printf("\t\tmesh\t\"%s\"\n", node->mesh->GetName().c_str());
        file->Printf("\t\ttransform\t (");
        for (int i = 0; i < 16; ++i)
            file->Printf(i ? ", %2.4f" : "%2.4f", node->world.m[i]);
        file->Printf(" )\n");
        file->Printf("\t}\n");
    }
    file->Printf("}\n\n");
    return true;
}

bool cSerializer::WriteSceneMeshesFile(const std::string& fileName, const std::vector<sSceneMeshNode*>& nodes)
{
    return WithWriteFile(fileName, [&](IFile* file) { return WriteSceneMeshes(file, nodes); });
}

bool cSerializer::ReadSceneMeshes(IFile* file, std::vector<sSceneMeshNode*>& nodes)
{
    if (!file)
        ThrowException("cSerializer::ReadSceneMeshes : NULL pointer to file");
    if (FindBlock(file, "meshes"))
        cSceneReader(*this, m_resourceManager).ReadMeshes(nodes);
    return true;
}

bool cSerializer::ReadSceneMeshesFile(const std::string& fileName, std::vector<sSceneMeshNode*>& nodes)
{
    return WithReadFile(fileName, [&](IFile* file) { return ReadSceneMeshes(file, nodes); });
}

} // namespace quorbel::scene
