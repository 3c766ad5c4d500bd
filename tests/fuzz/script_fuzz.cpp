// Script source text through the whole compile chain (parser, checker,
// compiler, code generator), then every script function it compiled runs on
// the machine. The environment has host variables, an enum and a host class
// with native methods, as the GUI's script has; the stack sizes are the
// GUI's or smaller ones, chosen by the input's length. An instruction budget
// stops runs that would not end.
#include <vector>

#include "core/exception.h"
#include "script/func_def.h"
#include "script/namespace.h"
#include "script/object.h"
#include "script/script.h"
#include "script/script_env.h"
#include "script/script_test_hooks.h"
#include "script/type_def.h"
#include "script/variable.h"

using namespace quorbel;
using namespace quorbel::script;

namespace {

struct sProbe : cObject
{
    using cObject::cObject;

    u32 value = 0;

    void Add(s32 amount) { value += static_cast<u32>(amount); }
    s32 Get() const { return static_cast<s32>(value); }
    f32 Scale(f32 factor) const { return factor * static_cast<f32>(value & 0xff); }
    bool Above(s32 limit) const { return static_cast<s32>(value) > limit; }
    void Store(s32& into) const { into = static_cast<s32>(value); }
};

struct sStacks
{
    u32 memory;
    u32 data;
    u32 control;
};

// The GUI's script, then stacks of a few values and one or two records.
constexpr sStacks kStacks[] = {{256, 256, 64}, {256, 48, 34}, {256, 12, 17}};

constexpr u64 kInstructionBudget = 20000;

void RegisterHost(cScriptEnv& environment)
{
    static s32 hostInt = 0;
    static f32 hostFloat = 0.0f;
    static sProbe probe;
    environment.RegisterVariable("int", "hostInt", &hostInt);
    environment.RegisterVariable("float", "hostFloat", &hostFloat);
    if (cTypeDef* colour = environment.RegisterEnum("eColour")) {
        environment.RegisterEnumValue(colour, "RED", 0);
        environment.RegisterEnumValue(colour, "GREEN", 1);
    }
    cTypeDef* type = environment.RegisterClass("Probe", sizeof(sProbe), nullptr, "object");
    const sProbe layout;
    const u32 valueOffset = static_cast<u32>(reinterpret_cast<const u8*>(&layout.value) -
                                             reinterpret_cast<const u8*>(&layout));
    environment.RegisterClassField(type, "int", "value", valueOffset);
    environment.RegisterClassMethod(type, "void", "Add", "int", NativeMethod(&sProbe::Add));
    environment.RegisterClassMethod(type, "int", "Get", "", NativeMethod(&sProbe::Get));
    environment.RegisterClassMethod(type, "float", "Scale", "float", NativeMethod(&sProbe::Scale));
    environment.RegisterClassMethod(type, "bool", "Above", "int", NativeMethod(&sProbe::Above));
    environment.RegisterClassMethod(type, "void", "Store", "int&", NativeMethod(&sProbe::Store));
    probe = sProbe(type);
    environment.RegisterVariable("Probe", "probe", &probe);
}

// The script functions of a namespace, its classes and its namespaces.
void CollectFunctions(const cNamespace& scope, std::vector<cFuncDef*>& functions)
{
    for (const auto& entry : scope.GetFunctionDefs())
        if (!entry.second->GetNative())
            functions.push_back(entry.second.get());
    for (const auto& entry : scope.GetTypes())
        if (entry.second->IsClass() && &entry.second->GetMembers() != &scope)
            CollectFunctions(entry.second->GetMembers(), functions);
    for (const auto& entry : scope.GetNamespaces())
        CollectFunctions(*entry.second, functions);
}

std::vector<sScriptValue> Arguments(const cFuncDef& function, size_t seed)
{
    std::vector<sScriptValue> arguments;
    for (const cVariable* argument : function.GetArguments()) {
        const u32 id = argument->GetType()->GetId();
        const s32 number = static_cast<s32>(seed % 7) - 2;
        if (id == TYPE_BOOL)
            arguments.emplace_back(number > 0);
        else if (id == TYPE_FLOAT)
            arguments.emplace_back(static_cast<f32>(number) * 0.5f);
        else
            arguments.emplace_back(number);
        seed = seed / 7 + arguments.size();
    }
    return arguments;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SetScriptInstructionBudget(kInstructionBudget);
    const sStacks& stacks = kStacks[size % (sizeof(kStacks) / sizeof(kStacks[0]))];
    cScriptEnv environment;
    RegisterHost(environment);
    auto* script =
        static_cast<cScript*>(environment.CreateScript("fuzz", stacks.memory, stacks.data, stacks.control));
    if (!script || !script->CompileText(std::string(reinterpret_cast<const char*>(data), size)))
        return 0;
    std::vector<cFuncDef*> functions;
    CollectFunctions(script->GetNamespace(), functions);
    for (cFuncDef* function : functions) {
        try {
            script->CallFunctionWith(function, Arguments(*function, size));
        } catch (const cException&) {
        }
    }
    return 0;
}
