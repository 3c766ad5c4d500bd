/*
 * Declares the table of OpenAL entry points that the engine calls instead of linking the library.
 * One X-macro list of names and pointer types drives both the members of the table here and their
 * resolution by name in LoadOpenAL. An entry point is therefore added with one new list line and a
 * matching change to the count. The table is a process-wide global: LoadOpenAL fills it,
 * UnloadOpenAL resets it, and callers test a member for null to learn whether the library is
 * loaded.
 */
#pragma once

// The OpenAL library is loaded at run time: only its types, constants and
// function pointer types are used here, never its prototypes.
#define AL_NO_PROTOTYPES 1
// Each header has its own switch: AL_NO_PROTOTYPES for al.h and ALC_NO_PROTOTYPES for alc.h.
#define ALC_NO_PROTOTYPES 1
#include <AL/al.h>
#include <AL/alc.h>

#include <windows.h>

namespace quorbel::sound {

// Every OpenAL entry point the engine uses, in the order they are resolved.
#define QUORBEL_OPENAL_FUNCTIONS(X)                                           \
    X(alEnable, LPALENABLE)                                                   \
    X(alDisable, LPALDISABLE)                                                 \
    X(alIsEnabled, LPALISENABLED)                                             \
    X(alGetBoolean, LPALGETBOOLEAN)                                           \
    X(alGetInteger, LPALGETINTEGER)                                           \
    X(alGetFloat, LPALGETFLOAT)                                               \
    X(alGetDouble, LPALGETDOUBLE)                                             \
    X(alGetBooleanv, LPALGETBOOLEANV)                                         \
    X(alGetIntegerv, LPALGETINTEGERV)                                         \
    X(alGetFloatv, LPALGETFLOATV)                                             \
    X(alGetDoublev, LPALGETDOUBLEV)                                           \
    X(alGetString, LPALGETSTRING)                                             \
    X(alGetError, LPALGETERROR)                                               \
    X(alIsExtensionPresent, LPALISEXTENSIONPRESENT)                           \
    X(alGetProcAddress, LPALGETPROCADDRESS)                                   \
    X(alGetEnumValue, LPALGETENUMVALUE)                                       \
    X(alListeneri, LPALLISTENERI)                                             \
    X(alListenerf, LPALLISTENERF)                                             \
    X(alListener3f, LPALLISTENER3F)                                           \
    X(alListenerfv, LPALLISTENERFV)                                           \
    X(alGetListeneri, LPALGETLISTENERI)                                       \
    X(alGetListenerf, LPALGETLISTENERF)                                       \
    X(alGetListener3f, LPALGETLISTENER3F)                                     \
    X(alGetListenerfv, LPALGETLISTENERFV)                                     \
    X(alGenSources, LPALGENSOURCES)                                           \
    X(alDeleteSources, LPALDELETESOURCES)                                     \
    X(alIsSource, LPALISSOURCE)                                               \
    X(alSourcei, LPALSOURCEI)                                                 \
    X(alSourcef, LPALSOURCEF)                                                 \
    X(alSource3f, LPALSOURCE3F)                                               \
    X(alSourcefv, LPALSOURCEFV)                                               \
    X(alGetSourcei, LPALGETSOURCEI)                                           \
    X(alGetSourcef, LPALGETSOURCEF)                                           \
    X(alGetSourcefv, LPALGETSOURCEFV)                                         \
    X(alSourcePlayv, LPALSOURCEPLAYV)                                         \
    X(alSourceStopv, LPALSOURCESTOPV)                                         \
    X(alSourcePlay, LPALSOURCEPLAY)                                           \
    X(alSourcePause, LPALSOURCEPAUSE)                                         \
    X(alSourceStop, LPALSOURCESTOP)                                           \
    X(alGenBuffers, LPALGENBUFFERS)                                           \
    X(alDeleteBuffers, LPALDELETEBUFFERS)                                     \
    X(alIsBuffer, LPALISBUFFER)                                               \
    X(alBufferData, LPALBUFFERDATA)                                           \
    X(alGetBufferi, LPALGETBUFFERI)                                           \
    X(alGetBufferf, LPALGETBUFFERF)                                           \
    X(alSourceQueueBuffers, LPALSOURCEQUEUEBUFFERS)                           \
    X(alSourceUnqueueBuffers, LPALSOURCEUNQUEUEBUFFERS)                       \
    X(alDistanceModel, LPALDISTANCEMODEL)                                     \
    X(alDopplerFactor, LPALDOPPLERFACTOR)                                     \
    X(alDopplerVelocity, LPALDOPPLERVELOCITY)                                 \
    X(alcGetString, LPALCGETSTRING)                                           \
    X(alcGetIntegerv, LPALCGETINTEGERV)                                       \
    X(alcOpenDevice, LPALCOPENDEVICE)                                         \
    X(alcCloseDevice, LPALCCLOSEDEVICE)                                       \
    X(alcCreateContext, LPALCCREATECONTEXT)                                   \
    X(alcMakeContextCurrent, LPALCMAKECONTEXTCURRENT)                         \
    X(alcProcessContext, LPALCPROCESSCONTEXT)                                 \
    X(alcGetCurrentContext, LPALCGETCURRENTCONTEXT)                           \
    X(alcGetContextsDevice, LPALCGETCONTEXTSDEVICE)                           \
    X(alcSuspendContext, LPALCSUSPENDCONTEXT)                                 \
    X(alcDestroyContext, LPALCDESTROYCONTEXT)                                 \
    X(alcGetError, LPALCGETERROR)                                             \
    X(alcIsExtensionPresent, LPALCISEXTENSIONPRESENT)                         \
    X(alcGetProcAddress, LPALCGETPROCADDRESS)                                 \
    X(alcGetEnumValue, LPALCGETENUMVALUE)

// The process-wide table of OpenAL entry points; all null while the library
// is not loaded.
struct sOpenALFunctions
{
// Each list entry becomes a member of its pointer type, named after the function and null by
// default, so a default-constructed sOpenALFunctions is all null.
#define QUORBEL_OPENAL_MEMBER(name, type) type name = nullptr;
    // The same list expands in ResolveAll, so the order of the members matches the order of
    // resolution.
    QUORBEL_OPENAL_FUNCTIONS(QUORBEL_OPENAL_MEMBER)
#undef QUORBEL_OPENAL_MEMBER
};

// Must equal the number of list entries, 65: 16 general al calls, 8 listener, 10 source, 5
// playback, 6 buffer, 2 queue, 3 global and 15 alc calls.
constexpr int kOpenALFunctionCount = 65;
// Stops the build when an entry is added or removed without updating the count, or when the struct
// gains padding or any other member.
static_assert(sizeof(sOpenALFunctions) == kOpenALFunctionCount * sizeof(void*));

// OpenAL calls in the sound code go through these members; destructors check one, such as
// alDeleteSources, for null before touching OpenAL objects.
extern sOpenALFunctions g_OpenAL;
// The loaded library, null when none is loaded.
extern HMODULE g_hOpenALModule;

// Loads the library (null: "openal32.dll") and resolves every entry point.
// False when the library does not load, a library is loaded already, or a
// name does not resolve (the library is then freed and the table cleared).
bool LoadOpenAL(const char* library);
// Frees the library and clears the table.
void UnloadOpenAL();

} // namespace quorbel::sound
