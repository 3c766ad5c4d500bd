#pragma once
// Shared by the fuzz targets: a working folder for the inputs, an engine file
// system over it, and a scene-like environment (engine, renderer and sound
// that only record) for the readers that build objects.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "core/exception.h"
#include "core/file.h"
#include "core/win32_file_system.h"

namespace quorbeltest {
class cFakeSoundEngine;
class cRecordingRenderer;
} // namespace quorbeltest
namespace scenetest {
class cFakeEngine;
} // namespace scenetest

namespace fuzz {

using namespace quorbel;

// A folder of the process's own, removed at exit, and a file system working
// in it, installed as g_pFileSystem.
class cFuzzFiles
{
public:
    static cFuzzFiles& Get();

    // Writes the bytes as the file `name` (relative to the folder).
    void Write(const std::string& name, const void* data, size_t size);
    // Full path of a file in the folder.
    std::string Path(const std::string& name) const { return m_root + name; }
    const std::string& Root() const { return m_root; }
    cWin32FileSystem& FileSystem() { return m_fileSystem; }
    // Opens a written file through the file system, as the readers get it.
    tFilePtr Open(const std::string& name);

private:
    cFuzzFiles();
    ~cFuzzFiles();

    std::string m_root;
    cWin32FileSystem m_fileSystem;
};

// Engine, renderer and sound engine that draw and play nothing, installed
// as the engine's globals while the object lives. One per input, so nothing
// one input leaves behind reaches the next.
class cFuzzScene
{
public:
    cFuzzScene();
    ~cFuzzScene();
    cFuzzScene(const cFuzzScene&) = delete;
    cFuzzScene& operator=(const cFuzzScene&) = delete;

private:
    std::unique_ptr<quorbeltest::cRecordingRenderer> m_renderer;
    std::unique_ptr<quorbeltest::cFakeSoundEngine> m_sound;
    std::unique_ptr<scenetest::cFakeEngine> m_engine;
};

// The input as text.
inline std::string Text(const uint8_t* data, size_t size)
{
    return std::string(reinterpret_cast<const char*>(data), size);
}

// Runs the body; a refused file (cException) is an expected outcome.
template <class Body>
void Refusable(Body body)
{
    try {
        body();
    } catch (const cException&) {
    }
}

} // namespace fuzz
