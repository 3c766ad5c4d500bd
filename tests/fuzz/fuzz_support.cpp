/*
 * Gives the fuzz targets one temporary folder per process, with a file system rooted there and
 * installed as g_pFileSystem. It also builds fake renderer, sound and engine objects for each
 * input. cFuzzScene calls cFuzzFiles::Get, so the file system global exists before any reader
 * runs.
 */
#include "fuzz_support.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "core/engine.h"
#include "scene/fake_engine.h"
#include "support/fake_sound.h"
#include "support/recording_renderer.h"

namespace fuzz {

cFuzzFiles& cFuzzFiles::Get()
{
    // Created on the first call and destroyed at exit, which removes the folder.
    static cFuzzFiles files;
    return files;
}

cFuzzFiles::cFuzzFiles()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "quorbel-fuzz-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in place, so it needs the string's writable buffer.
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp failed");
    // The trailing slash lets Path and Write join names by plain concatenation.
    m_root = pattern + "/";
    m_fileSystem.SetWorkingDirectory(m_root.c_str());
    g_pFileSystem = &m_fileSystem;
}

cFuzzFiles::~cFuzzFiles()
{
    // The global is cleared only if it still points at this file system.
    if (g_pFileSystem == &m_fileSystem)
        g_pFileSystem = nullptr;
    std::error_code error;
    // The error_code overload keeps a failed removal from throwing during static destruction.
    std::filesystem::remove_all(m_root, error);
}

void cFuzzFiles::Write(const std::string& name, const void* data, size_t size)
{
    const std::filesystem::path path(m_root + name);
    std::filesystem::create_directories(path.parent_path());
    // Truncation makes each input fully replace the previous bytes.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
}

tFilePtr cFuzzFiles::Open(const std::string& name)
{
    return tFilePtr(m_fileSystem.OpenFile(name.c_str()));
}

cFuzzScene::cFuzzScene()
    : m_renderer(std::make_unique<quorbeltest::cRecordingRenderer>()),
      m_sound(std::make_unique<quorbeltest::cFakeSoundEngine>()),
      m_engine(std::make_unique<scenetest::cFakeEngine>())
{
    m_engine->soundEngine = m_sound.get();
    cFuzzFiles::Get();
}

cFuzzScene::~cFuzzScene() = default;

} // namespace fuzz
