// The screensaver's settings record as the registry keeps it: the input is
// the stored value file (header and bytes) of the "Settings" value or, when
// its first byte is odd, of the working-folder value.
#include <cstdlib>
#include <filesystem>
#include <string>

#include "fuzz_support.h"
#include "settings.h"

namespace {

// The folder of the screensaver's registry key, made once.
const std::string& KeyFolder()
{
    static const std::string folder = [] {
        fuzz::cFuzzFiles& files = fuzz::cFuzzFiles::Get();
        setenv("QUORBEL_REGISTRY", files.Path("registry").c_str(), 1);
        g_ScreensaverName = "Island Flight";
        sSettings defaults;
        cWin32Settings::SetDefaults(defaults);
        if (!cWin32Settings::WriteSettings(defaults))
            std::abort();
        for (const auto& entry : std::filesystem::recursive_directory_iterator(files.Path("registry")))
            if (entry.path().filename() == "Settings.val")
                return entry.path().parent_path().string() + "/";
        std::abort();
    }();
    return folder;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const std::string folder = KeyFolder();
    std::filesystem::remove(folder + "sWorkingDirectory.val");
    const std::string value = folder + ((data[0] & 1) ? "sWorkingDirectory.val" : "Settings.val");
    const std::string relative = value.substr(fuzz::cFuzzFiles::Get().Root().size());
    fuzz::cFuzzFiles::Get().Write(relative, data + 1, size - 1);
    sSettings settings;
    fuzz::Refusable([&] { cWin32Settings::ReadSettings(settings); });
    return 0;
}
