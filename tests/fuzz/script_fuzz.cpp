// Script source text through the whole compile chain (parser, checker,
// compiler, code generator), in an environment with host variables and an
// enum as the GUI's script has.
#include "script/script.h"
#include "script/script_env.h"

using namespace quorbel;
using namespace quorbel::script;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static s32 hostInt = 0;
    static f32 hostFloat = 0.0f;
    cScriptEnv environment;
    environment.RegisterVariable("int", "hostInt", &hostInt);
    environment.RegisterVariable("float", "hostFloat", &hostFloat);
    if (cTypeDef* colour = environment.RegisterEnum("eColour")) {
        environment.RegisterEnumValue(colour, "RED", 0);
        environment.RegisterEnumValue(colour, "GREEN", 1);
    }
    auto* script = static_cast<cScript*>(environment.CreateScript("fuzz", 256, 256, 64));
    if (script)
        script->CompileText(std::string(reinterpret_cast<const char*>(data), size));
    return 0;
}
