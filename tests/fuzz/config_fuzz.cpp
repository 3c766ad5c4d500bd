// Engine configuration files: nested nodes of typed entries, then look-ups
// by dotted path of every kind.
#include <memory>

#include "core/config.h"
#include "fuzz_support.h"

using namespace quorbel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::cFuzzFiles& files = fuzz::cFuzzFiles::Get();
    files.Write("input.cfg", data, size);
    const std::string path = files.Path("input.cfg");
    cConfig config;
    fuzz::Refusable([&] { config.Load(path.c_str()); });
    for (const char* key : {"a", "a.b", "a.b.c", "root.a", "", ".", "a..b", "video.width"}) {
        config.GetInt(key, 1);
        config.GetFloat(key, 1.0f);
        config.GetString(key, "x");
        config.GetVector2(key, {});
        config.GetVector3(key, {});
        config.GetVector4(key, {});
    }
    config.GetInt(nullptr, 0);
    return 0;
}
