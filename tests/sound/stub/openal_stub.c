/* A stand-in for the OpenAL library: every entry point the engine resolves,
 * doing nothing. QUORBEL_STUB_FAIL=device makes opening the device fail,
 * QUORBEL_STUB_FAIL=context makes the context report an error. Built once
 * without alcGetEnumValue to check that a missing entry point is refused. */
#include <stdlib.h>
#include <string.h>

/* Exports are marked visible so that the engine's symbol lookup and the tests' dlsym can find them
   even when the build hides symbols by default. */
#define STUB_EXPORT __attribute__((visibility("default")))

/* Only the addresses of these two objects are used, as non-null device and context handles. */
static int g_device;
static int g_context;

/* Calls seen, read by the tests through dlsym. */
STUB_EXPORT int stub_close_device_calls;
/* Each count rises by one per call and is never reset in this file, so a test compares it against
   the value it read before acting. */
STUB_EXPORT int stub_destroy_context_calls;

/* Returns nonzero only when QUORBEL_STUB_FAIL equals what exactly; an unset variable or any other
   text, such as "devices", makes nothing fail. */
static int Failing(const char* what)
{
    const char* mode = getenv("QUORBEL_STUB_FAIL");
    return mode && strcmp(mode, what) == 0;
}

STUB_EXPORT void* alcOpenDevice(const char* name)
{
    (void)name;
    /* A NULL handle is how a failed open reaches the engine; any other mode returns the same
       non-null handle every time. */
    return Failing("device") ? NULL : &g_device;
}

STUB_EXPORT char alcCloseDevice(void* device)
{
    (void)device;
    ++stub_close_device_calls;
    return 1;
}

STUB_EXPORT void* alcCreateContext(void* device, const int* attributes)
{
    (void)device;
    (void)attributes;
    return &g_context;
}

STUB_EXPORT void alcDestroyContext(void* context)
{
    (void)context;
    ++stub_destroy_context_calls;
}

/* While the context mode is set, every call reports the same code. alcGetString below turns that
   code into a text, so the engine's error message has readable words. */
STUB_EXPORT int alcGetError(void* device)
{
    (void)device;
    return Failing("context") ? 0xA004 : 0;
}

STUB_EXPORT const char* alcGetString(void* device, int name)
{
    (void)device;
    /* Every other name, including zero, gets the text "stub". */
    return name == 0xA004 ? "Invalid Value" : "stub";
}

STUB_EXPORT char alcMakeContextCurrent(void* context)
{
    (void)context;
    return 1;
}

STUB_EXPORT const char* alGetString(int name)
{
    (void)name;
    return "stub";
}

STUB_EXPORT void alListenerfv(int name, const float* values)
{
    (void)name;
    (void)values;
}

/* Each stub takes no arguments and returns nothing, because the engine only needs the symbol to
   resolve; any value the caller reads back from one is meaningless. */
#define STUB(name) \
    STUB_EXPORT void name(void) {}

STUB(alEnable) STUB(alDisable) STUB(alIsEnabled) STUB(alGetBoolean) STUB(alGetInteger)
STUB(alGetFloat) STUB(alGetDouble) STUB(alGetBooleanv) STUB(alGetIntegerv) STUB(alGetFloatv)
STUB(alGetDoublev) STUB(alGetError) STUB(alIsExtensionPresent) STUB(alGetProcAddress)
STUB(alGetEnumValue) STUB(alListeneri) STUB(alListenerf) STUB(alListener3f)
STUB(alGetListeneri) STUB(alGetListenerf) STUB(alGetListener3f) STUB(alGetListenerfv)
STUB(alGenSources) STUB(alDeleteSources) STUB(alIsSource) STUB(alSourcei) STUB(alSourcef)
STUB(alSource3f) STUB(alSourcefv) STUB(alGetSourcei) STUB(alGetSourcef) STUB(alGetSourcefv)
STUB(alSourcePlayv) STUB(alSourceStopv) STUB(alSourcePlay) STUB(alSourcePause) STUB(alSourceStop)
STUB(alGenBuffers) STUB(alDeleteBuffers) STUB(alIsBuffer) STUB(alBufferData) STUB(alGetBufferi)
STUB(alGetBufferf) STUB(alSourceQueueBuffers) STUB(alSourceUnqueueBuffers) STUB(alDistanceModel)
STUB(alDopplerFactor) STUB(alDopplerVelocity) STUB(alcGetIntegerv) STUB(alcProcessContext)
STUB(alcGetCurrentContext) STUB(alcGetContextsDevice) STUB(alcSuspendContext)
STUB(alcIsExtensionPresent) STUB(alcGetProcAddress)
#ifndef STUB_WITHOUT_ALC_GET_ENUM_VALUE
STUB(alcGetEnumValue)
#endif
