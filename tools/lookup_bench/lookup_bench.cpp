// Times lookups by name at growing sizes, one table row per size:
//   archive    a ZIP archive of N members registered with the file system;
//              every member opened once through the lookup and read
//   container  N buttons created in one window, then each found by name
//   config     a configuration file with N keys in one block, loaded
// Usage: lookup_bench [archive|container|config [N...]]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include <minizip/zip.h>

#include "core/config.h"
#include "core/win32_file_system.h"
#include "gui/button.h"
#include "gui/window.h"

using namespace quorbel;
namespace fs = std::filesystem;

namespace {

using tClock = std::chrono::steady_clock;

// Standard output (where the engine logs) goes to /dev/null while it lives.
class cQuietLog
{
public:
    // Flushes stdout before the redirect, so text already buffered by printf reaches the real
    // output. It then saves a duplicate of descriptor 1 and closes the /dev/null descriptor, since
    // dup2 holds its own copy.
    cQuietLog()
    {
        std::fflush(stdout);
        m_saved = dup(STDOUT_FILENO);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        close(null);
    }
    // Flushes what the engine wrote while quiet, so it still goes to /dev/null, then puts the
    // saved descriptor back on stdout.
    ~cQuietLog()
    {
        std::fflush(stdout);
        dup2(m_saved, STDOUT_FILENO);
        close(m_saved);
    }
    // Copying is deleted because two copies would both restore and close the same saved
    // descriptor.
    cQuietLog(const cQuietLog&) = delete;
    cQuietLog& operator=(const cQuietLog&) = delete;

private:
    int m_saved = -1;
};

double Seconds(tClock::time_point start)
{
    return std::chrono::duration<double>(tClock::now() - start).count();
}

// For example, i = 7 gives "data/textures/t7.tga". WriteArchive and ArchiveRow both build names
// here, so they always agree.
std::string MemberName(int i)
{
    return std::string("data/textures/t") + std::to_string(i) + ".tga";
}

// Writes each member's own name as its content, so no member is empty; ArchiveRow relies on this
// for its check that bytes were read.
void WriteArchive(const std::string& path, int members)
{
    zipFile zip = zipOpen(path.c_str(), APPEND_STATUS_CREATE);
    if (!zip)
        throw std::runtime_error("cannot create " + path);
    for (int i = 0; i < members; ++i) {
        const std::string name = MemberName(i);
        // Zero-initializes the info, so the entry's date and attribute fields are all zero.
        zip_fileinfo info{};
        if (zipOpenNewFileInZip(zip, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, 0, 0) != ZIP_OK ||
            zipWriteInFileInZip(zip, name.data(), static_cast<unsigned>(name.size())) != ZIP_OK ||
            zipCloseFileInZip(zip) != ZIP_OK)
            throw std::runtime_error("cannot write " + name);
    }
    zipClose(zip, nullptr);
}

// Seconds to open and read every member once; the first row also shows
// the time to write the archive.
std::vector<double> ArchiveRow(const fs::path& folder, int members)
{
    // Names one archive per size; for example, 500 members gives a500.zip in the folder.
    const std::string archive = (folder / (std::string("a") + std::to_string(members) + ".zip")).string();
    WriteArchive(archive, members);
    cWin32FileSystem fileSystem;
    fs::create_directories(folder / "work");
    // The working directory is a folder with none of the member paths in it, so each member can
    // only be found through the added archive.
    fileSystem.SetWorkingDirectory((folder / "work").string().c_str());
    fileSystem.AddArchive(archive.c_str(), 0);

    // Times only the open-and-read loop. Writing the archive and registering it happen before the
    // clock starts.
    const tClock::time_point start = tClock::now();
    u32 bytes = 0;
    {
        // Scoped, so a throw inside the loop still puts stdout back while the exception unwinds.
        cQuietLog quiet;
        for (int i = 0; i < members; ++i) {
            IFile* file = fileSystem.OpenFile(MemberName(i).c_str());
            if (!file)
                throw std::runtime_error("not found: " + MemberName(i));
            // The longest name, "data/textures/t16000.tga", is 24 bytes, so one 64-byte read
            // covers a whole member.
            char buffer[64];
            bytes += file->Read(buffer, 1, sizeof(buffer));
            file->Release();
        }
    }
    const double seconds = Seconds(start);
    // If nothing at all was read, it throws instead of reporting a time for reads that returned
    // nothing.
    if (bytes == 0)
        throw std::runtime_error("nothing read");
    return {seconds};
}

// Gives the window an owner to point at; focus changes are ignored.
class cNoOwner : public gui::IWindowOwner
{
public:
    void SetFocusedWindow(gui::cWindow*) override {}
};

// Seconds to create the buttons, then to find each once.
std::vector<double> ContainerRow(const fs::path&, int children)
{
    // Builds the names before the clock starts, so string formatting is not timed.
    std::vector<std::string> names;
    for (int i = 0; i < children; ++i)
        names.push_back(std::string("button") + std::to_string(i));
    cQuietLog quiet;
    cNoOwner owner;
    gui::cWindow window("main", &owner);
    const tClock::time_point created = tClock::now();
    for (const std::string& name : names)
        if (!window.CreateButton(name))
            throw std::runtime_error("not created: " + name);
    const double create = Seconds(created);
    const tClock::time_point found = tClock::now();
    for (const std::string& name : names)
        if (!window.GetButton(name))
            throw std::runtime_error("not found: " + name);
    // Returns two values, one for each of the columns "create" and "find each".
    return {create, Seconds(found)};
}

// Seconds to load a block of that many keys.
std::vector<double> ConfigRow(const fs::path& folder, int keys)
{
    const std::string path = (folder / (std::string("c") + std::to_string(keys) + ".cfg")).string();
    {
        std::FILE* file = std::fopen(path.c_str(), "w");
        if (!file)
            throw std::runtime_error("cannot create " + path);
        // Writes "block {", then one line "  keyI I" per key, then "}". For example, 2 keys give
        // key0 0 and key1 1.
        std::fprintf(file, "block {\n");
        for (int i = 0; i < keys; ++i)
            std::fprintf(file, "  key%d %d\n", i, i);
        std::fprintf(file, "}\n");
        std::fclose(file);
    }
    cConfig config;
    const tClock::time_point start = tClock::now();
    config.Load(path.c_str());
    const double seconds = Seconds(start);
    // Reads the last key by its dotted path. With 0 keys it asks for block.key-1, gets the default
    // -1, which equals keys − 1, so the check passes.
    if (config.GetInt((std::string("block.key") + std::to_string(keys - 1)).c_str(), -1) != keys - 1)
        throw std::runtime_error("last key not read");
    return {seconds};
}

// Bundles a name matched against argv[1], a column header, the default sizes, and a row function
// that returns one time per column.
struct sWorkload
{
    const char* name;
    const char* columns;
    std::vector<int> sizes;
    std::function<std::vector<double>(const fs::path&, int)> row;
};

} // namespace

int main(int argc, char** argv)
{
    std::vector<sWorkload> workloads = {
        {"archive", "open and read every member, s", {500, 1000, 2000, 4000, 16000}, ArchiveRow},
        {"container", "create, s | find each, s", {1000, 4000, 16000, 64000}, ContainerRow},
        {"config", "load, s", {4000, 16000, 64000}, ConfigRow},
    };
    // argv[1] picks a single workload by name; if it is absent, every workload runs. atoi turns a
    // size argument that is not a number into 0.
    const std::string only = argc > 1 ? argv[1] : "";
    std::vector<int> sizes;
    for (int i = 2; i < argc; ++i)
        sizes.push_back(std::atoi(argv[i]));

    // Adds the process id to the folder name so concurrent runs do not collide. The folder is
    // removed at the end whether or not a row threw.
    const fs::path folder = fs::temp_directory_path() / ("lookup_bench_" + std::to_string(getpid()));
    fs::create_directories(folder);
    int status = 0;
    try {
        for (const sWorkload& workload : workloads) {
            if (!only.empty() && only != workload.name)
                continue;
            std::printf("%s (%s)\n", workload.name, workload.columns);
            // Sizes given on the command line replace the defaults of every selected workload.
            for (int size : sizes.empty() ? workload.sizes : sizes) {
                // Prints and flushes the size before the row runs, so a failing row still shows
                // which size it reached.
                std::printf("  %6d", size);
                std::fflush(stdout);
                for (double seconds : workload.row(folder, size))
                    std::printf("  %8.3f", seconds);
                std::printf("\n");
                std::fflush(stdout);
            }
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "lookup_bench: %s\n", e.what());
        status = 1;
    }
    // Uses the error_code overload, so a failed cleanup does not throw out of main.
    std::error_code ignored;
    fs::remove_all(folder, ignored);
    return status;
}
