/*
 * Builds the OpenAL-backed engine. CreateOpenALSoundEngine loads the library, constructs the
 * engine and calls Create, which opens the default device, makes a context current and resets the
 * listener. Listener setters store the value in cCommonSoundEngine and then send it to OpenAL.
 * Sources are created once per file name and shared by reference count. Teardown runs in reverse
 * order: sources, context, device, then the library.
 */
#include "sound/openal/openal_sound_engine.h"

#include <memory>
#include <string>

#include "core/exception.h"
#include "core/file_system.h"
#include "core/log.h"
#include "sound/openal/openal_sound_source.h"

namespace quorbel::sound {

namespace {

const char* ALString(ALenum name)
{
    const ALchar* text = g_OpenAL.alGetString(name);
    return text ? text : "";
}

} // namespace

ISoundEngine* CreateOpenALSoundEngine(IFileSystem* fileSystem)
{
    // No separator is inserted: the working directory string is joined directly before
    // "wrap_oal.dll", and with no file system the bare name goes to LoadOpenAL.
    std::string library = fileSystem ? fileSystem->GetWorkingDirectory() : "";
    library += "wrap_oal.dll";
    if (!LoadOpenAL(library.c_str()))
        return nullptr;

    // From here on the engine owns the library and unloads it when destroyed.
    auto engine = std::make_unique<cOpenALSoundEngine>(fileSystem);
    try
    {
        engine->Create();
    }
    catch (const cException& e)
    {
        LogError("%s\n", e.GetMessage());
        // Returning drops the unique_ptr, and the engine destructor closes whatever Create opened
        // and unloads the library.
        return nullptr;
    }
    return engine.release();
}

cOpenALSoundEngine::cOpenALSoundEngine(IFileSystem* fileSystem) : cCommonSoundEngine(fileSystem) {}

cOpenALSoundEngine::~cOpenALSoundEngine()
{
    // Sources need the context to delete their OpenAL objects.
    DestroySources();
    // Skips every ALC call when the table has been cleared.
    if (g_OpenAL.alcMakeContextCurrent)
    {
        g_OpenAL.alcMakeContextCurrent(nullptr);
        if (m_context)
            g_OpenAL.alcDestroyContext(m_context);
        if (m_device)
            g_OpenAL.alcCloseDevice(m_device);
    }
    UnloadOpenAL();
}

void cOpenALSoundEngine::Create()
{
    Log("Creating OpenAL device... ");
    m_device = g_OpenAL.alcOpenDevice(nullptr);
    if (!m_device)
        ThrowException("cOpenALSoundEngine::Create : failed to open default sound device");
    Log("succeeded\n");

    Log("Creating OpenAL context... ");
    m_context = g_OpenAL.alcCreateContext(m_device, nullptr);
    // A pending ALC error throws here, before the null check below; either way the destructor
    // later closes the device.
    CheckALCError();
    if (!m_context)
        ThrowException("cOpenALSoundEngine::Create : failed to create context");
    Log("succeeded\n");

    // The listener calls below act on the current context.
    g_OpenAL.alcMakeContextCurrent(m_context);
    ResetListener();
    LogVersion();
}

void cOpenALSoundEngine::CheckALCError()
{
    const ALCenum code = g_OpenAL.alcGetError(m_device);
    if (code == ALC_NO_ERROR)
        return;
    const ALCchar* text = g_OpenAL.alcGetString(m_device, code);
    ThrowException("cOpenALSoundEngine::CheckALCError : %s", text ? text : "unknown error");
}

void cOpenALSoundEngine::ResetListener()
{
    const ALfloat position[3] = {0.0f, 0.0f, 0.0f};
    const ALfloat velocity[3] = {0.0f, 0.0f, 0.0f};
    // Faces down -Z with +Y up, the same orientation that cCommonSoundEngine starts with.
    const ALfloat orientation[6] = {0.0f, 0.0f, -1.0f, 0.0f, 1.0f, 0.0f};
    g_OpenAL.alListenerfv(AL_POSITION, position);
    g_OpenAL.alListenerfv(AL_VELOCITY, velocity);
    g_OpenAL.alListenerfv(AL_ORIENTATION, orientation);
}

void cOpenALSoundEngine::LogVersion()
{
    Log("AL_VERSION:    %s\n", ALString(AL_VERSION));
    Log("AL_RENDERER:   %s\n", ALString(AL_RENDERER));
    Log("AL_VENDOR:     %s\n", ALString(AL_VENDOR));
    Log("AL_EXTENSIONS: %s\n", ALString(AL_EXTENSIONS));
}

ISoundSource* cOpenALSoundEngine::CreateSoundSource(const char* fileName, u32 mode)
{
    if (!fileName)
        ThrowException("cOpenALSoundEngine::CreateSoundSource : invalid file name( NULL )");
    // A second request for the same file returns the existing source with one more reference, and
    // mode is then ignored.
    if (ISoundSource* found = FindSource(fileName))
        return found->AddRef();

    // A source that fails to load is destroyed here, with its OpenAL objects.
    auto source = std::make_unique<cOpenALSoundSource>(fileName, this);
    source->Load(fileName, mode);
    // Only a source whose Load did not throw is kept and handed to the map.
    return AddSource(fileName, std::move(source));
}

void cOpenALSoundEngine::SetVolume(f32 volume)
{
    cCommonSoundEngine::SetVolume(volume);
    // Volume acts as the listener's gain, scaling every source together.
    g_OpenAL.alListenerf(AL_GAIN, volume);
}

void cOpenALSoundEngine::SetListenerPosition(const sVector3& position)
{
    cCommonSoundEngine::SetListenerPosition(position);
    const ALfloat values[3] = {position.x, position.y, position.z};
    g_OpenAL.alListenerfv(AL_POSITION, values);
}

void cOpenALSoundEngine::SetListenerOrientation(const sVector3& at, const sVector3& up)
{
    StoreListenerOrientation(at, up);
    const ALfloat values[6] = {at.x, at.y, at.z, up.x, up.y, up.z};
    g_OpenAL.alListenerfv(AL_ORIENTATION, values);
}

} // namespace quorbel::sound
