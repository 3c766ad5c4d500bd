// The reader of a program's uniforms and their initialisers, which runs in
// the program's own process before the isolated compile: it must take any
// text in linear time, without deep recursion, and keep every line where it
// was when it turns int and bool uniform types into float ones.
#include "platform/direct3d9/hlsl_globals.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view source(reinterpret_cast<const char*>(data), size);
    std::vector<quorbel::d3d::sHlslGlobal> globals;
    std::string error;
    const bool read = quorbel::d3d::ReadHlslGlobals(source, globals, error);
    // A refusal names its line; a reading names every global.
    if (read ? !error.empty() : error.rfind("memory(", 0) != 0)
        std::abort();
    for (const auto& global : globals)
        if (global.name.empty())
            std::abort();
    const std::string floats = quorbel::d3d::FloatUniformTypes(source);
    if (std::count(floats.begin(), floats.end(), '\n') != std::count(source.begin(), source.end(), '\n') ||
        floats.size() < source.size())
        std::abort();
    return 0;
}
