#include "packed_run.h"

#include "support/temp_dir.h"

// The test program's own leak suppressions (system libraries only), handed to
// the screensaver when it runs under the leak checker too.
extern "C" const char* __lsan_default_suppressions();

namespace e2e {

namespace fs = std::filesystem;

sChildSpec PackedScreensaverSpec(const fs::path& root, const fs::path& workingFolder)
{
    fs::create_directories(root / "home");
    fs::create_directories(workingFolder);
    testsupport::WriteFileBytes(root / "lsan.supp", __lsan_default_suppressions());
    sChildSpec spec;
    spec.program = QUORBEL_PACKED_SCREENSAVER;
    spec.arguments = {"/S"};
    spec.workingFolder = workingFolder.string();
    spec.outputFile = (root / "output.txt").string();
    spec.environment = {
        {"HOME", (root / "home").string()},
        {"XDG_DOCUMENTS_DIR", (root / "home" / "Documents").string()},
        {"QUORBEL_REGISTRY", (root / "registry").string()},
        {"SDL_VIDEODRIVER", "offscreen"},
        {"ALSOFT_DRIVERS", "null"},
        {"LSAN_OPTIONS", "suppressions=" + (root / "lsan.supp").string()},
    };
    return spec;
}

} // namespace e2e
