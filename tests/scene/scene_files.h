#pragma once

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "core/engine.h"
#include "core/exception.h"
#include "core/win32_file_system.h"
#include "support/temp_dir.h"

namespace scenetest {

// A file system over a fresh temporary working folder, installed as the
// engine's file system for the test's lifetime.
class cSceneFiles
{
public:
    cSceneFiles()
    {
        m_root = m_dir.Path().string() + "/";
        m_fileSystem.SetWorkingDirectory(m_root.c_str());
        m_previous = quorbel::g_pFileSystem;
        quorbel::g_pFileSystem = &m_fileSystem;
    }
    ~cSceneFiles() { quorbel::g_pFileSystem = m_previous; }

    const std::string& Root() const { return m_root; }
    // Creates the folders on the way.
    void Write(const std::string& name, const std::string& text) const
    {
        const std::filesystem::path path(m_root + name);
        std::filesystem::create_directories(path.parent_path());
        testsupport::WriteFileBytes(path, text);
    }
    void MakeFolder(const std::string& name) const { std::filesystem::create_directories(m_root + name); }
    std::string Read(const std::string& name) const { return testsupport::ReadFileBytes(m_root + name); }
    bool Exists(const std::string& name) const { return std::ifstream(m_root + name).good(); }
    // The names in a folder, sorted.
    std::vector<std::string> Entries(const std::string& folder) const
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(m_root + folder))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

private:
    testsupport::TempDir m_dir;
    quorbel::cWin32FileSystem m_fileSystem;
    quorbel::IFileSystem* m_previous = nullptr;
    std::string m_root;
};

// The canonical scene fixture, from the test data folder (beside this file's
// folder when the environment does not name it).
inline std::string CanonicalScene()
{
    const char* data = std::getenv("QUORBEL_TEST_DATA");
    const std::filesystem::path folder =
        data ? std::filesystem::path(data) : std::filesystem::path(__FILE__).parent_path().parent_path() / "data";
    return testsupport::ReadFileBytes(folder / "scene" / "canonical.scene");
}

// The message of the cException the body throws, or "(nothing thrown)".
inline std::string ErrorOf(const std::function<void()>& body)
{
    try {
        body();
    } catch (const quorbel::cException& e) {
        return e.GetMessage();
    }
    return "(nothing thrown)";
}

} // namespace scenetest
