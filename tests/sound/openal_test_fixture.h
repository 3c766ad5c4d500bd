#pragma once

#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "sound/common_sound_engine.h"
#include "sound/common_sound_source.h"
#include "sound/openal/openal_functions.h"
#include "sound/openal/openal_sound_source.h"
#include "sound/sound_engine.h"
#include "sound/sound_test_support.h"
#include "support/temp_dir.h"

namespace soundtest {

// One alBufferData call: the buffer and the bytes that went into it.
struct sBufferedData
{
    ALuint buffer = 0;
    ALenum format = 0;
    ALsizei frequency = 0;
    std::string bytes;
};

// An engine over the real OpenAL library with its null output (no sound
// card needed) and a file system of generated sound files.
class OpenALEngineTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ConfigureOutput();
        m_fileSystem.SetWorkingDirectory((m_folder.Path().string() + "/").c_str());
        testing::internal::CaptureStdout();
        m_engine.reset(quorbel::sound::CreateOpenALSoundEngine(&m_fileSystem));
        m_creationLog = testing::internal::GetCapturedStdout();
        ASSERT_NE(m_engine, nullptr) << m_creationLog;
        Buffered().clear();
        s_bufferData = quorbel::sound::g_OpenAL.alBufferData;
        quorbel::sound::g_OpenAL.alBufferData = &RecordBufferData;
    }
    void TearDown() override
    {
        m_engine.reset();
        Buffered().clear();
    }

    // Chooses the output before the library loads.
    virtual void ConfigureOutput()
    {
        setenv("ALSOFT_DRIVERS", "null", 1);
        unsetenv("ALSOFT_CONF");
    }

    quorbel::sound::cOpenALSoundSource* Load(const char* name, quorbel::u32 mode = 0)
    {
        return static_cast<quorbel::sound::cOpenALSoundSource*>(m_engine->CreateSoundSource(name, mode));
    }

    static ALint SourceInt(const quorbel::sound::cOpenALSoundSource* source, ALenum name)
    {
        ALint value = -1;
        quorbel::sound::g_OpenAL.alGetSourcei(source->GetALSource(), name, &value);
        return value;
    }
    static ALint BufferInt(ALuint buffer, ALenum name)
    {
        ALint value = -1;
        quorbel::sound::g_OpenAL.alGetBufferi(buffer, name, &value);
        return value;
    }

    // Every alBufferData call since the engine was made, in order.
    static std::vector<sBufferedData>& Buffered()
    {
        static std::vector<sBufferedData> calls;
        return calls;
    }
    // The bytes that went into the source's buffers from call `first` on, in
    // the order they were filled.
    static std::string BytesFilled(const quorbel::sound::cOpenALSoundSource* source, size_t first = 0)
    {
        const std::vector<ALuint> buffers = source->GetALBuffers();
        std::string bytes;
        for (size_t i = first; i < Buffered().size(); ++i)
            if (std::find(buffers.begin(), buffers.end(), Buffered()[i].buffer) != buffers.end())
                bytes += Buffered()[i].bytes;
        return bytes;
    }

    // Runs the engine's frame update every 10 ms until the condition holds or
    // the time is up; returns the seconds waited.
    template <typename Condition>
    double PumpUntil(Condition done, double seconds)
    {
        const auto start = std::chrono::steady_clock::now();
        auto elapsed = [&] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(); };
        while (!done() && elapsed() < seconds)
        {
            m_engine->Update();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return elapsed();
    }

    static void AL_APIENTRY RecordBufferData(ALuint buffer, ALenum format, const ALvoid* data, ALsizei size,
                                             ALsizei frequency)
    {
        Buffered().push_back({buffer, format, frequency,
                              std::string(static_cast<const char*>(data), size > 0 ? static_cast<size_t>(size) : 0)});
        s_bufferData(buffer, format, data, size, frequency);
    }
    static inline LPALBUFFERDATA s_bufferData = nullptr;

    testsupport::TempDir m_folder;
    cFakeFileSystem m_fileSystem;
    std::unique_ptr<quorbel::sound::ISoundEngine> m_engine;
    std::string m_creationLog;
};

} // namespace soundtest
