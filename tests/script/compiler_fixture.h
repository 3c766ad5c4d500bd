/*
 * Sets up a script environment for compiler tests. It registers the host class Counter over
 * sCounter, binds three host variables and creates one script. Its helpers compile text into that
 * script while capturing what it prints, call the script's functions and read its globals. The
 * environment, the script and the last capture in printed are shared by every helper, so each
 * Compile overwrites printed and adds to the same script.
 */
#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <cstring>

#include "script/func_def.h"
#include "script/namespace.h"
#include "script/interpreter.h"
#include "script/object.h"
#include "script/script.h"
#include "script/script_env.h"
#include "script/type_def.h"
#include "script/variable.h"

namespace compilertest {

using namespace quorbel;
using namespace quorbel::script;

// A host class for scripts: an object with a counter and a few methods.
struct sCounter : cObject
{
    using cObject::cObject;

    s32 value = 0;

    void Add(s32 amount) { value += amount; }
    s32 Get() const { return value; }
    bool Above(s32 limit) const { return value > limit; }
    f32 Scaled(f32 factor) const { return factor * static_cast<f32>(value); }
};

// An environment that knows "Counter" and the host variables "counter"
// (a Counter), "hostInt" and "limit" (const int), with one script.
class CompilerFixture : public testing::Test
{
protected:
    // The three sizes go straight to CreateScript as the script's memory, data stack and control
    // stack bytes; subclasses pass larger ones.
    explicit CompilerFixture(u32 memoryBytes = 256, u32 dataBytes = 256, u32 controlBytes = 64)
    {
        counterType = env.RegisterClass("Counter", sizeof(sCounter), nullptr, "object");
        env.RegisterClassField(counterType, "int", "value", ValueOffset());
        env.RegisterClassMethod(counterType, "void", "Add", "int", NativeMethod(&sCounter::Add));
        env.RegisterClassMethod(counterType, "int", "Get", "", NativeMethod(&sCounter::Get));
        env.RegisterClassMethod(counterType, "bool", "Above", "int", NativeMethod(&sCounter::Above));
        env.RegisterClassMethod(counterType, "float", "Scaled", "float", NativeMethod(&sCounter::Scaled));
        // counter was default-built before the type existed, so it is rebuilt here from the
        // registered type.
        counter = sCounter(counterType);
        env.RegisterVariable("Counter", "counter", &counter);
        env.RegisterVariable("int", "hostInt", &hostInt);
        env.RegisterVariable("const int", "limit", &limit);
        // Whatever creating the script prints is captured and dropped, which keeps it out of the
        // test log and out of printed.
        testing::internal::CaptureStdout();
        script = static_cast<cScript*>(env.CreateScript("test", memoryBytes, dataBytes, controlBytes));
        testing::internal::GetCapturedStdout();
    }

    // Measures the byte distance of value from the start of an sCounter on a probe object, so the
    // registered field matches the C++ layout.
    static u32 ValueOffset()
    {
        sCounter probe;
        return static_cast<u32>(reinterpret_cast<u8*>(&probe.value) - reinterpret_cast<u8*>(&probe));
    }

    // Compiles text; the printed messages, one a line, go to lines.
    bool Compile(const std::string& text)
    {
        testing::internal::CaptureStdout();
        const bool compiled = script->CompileText(text);
        printed = testing::internal::GetCapturedStdout();
        return compiled;
    }

    // Splits printed at each newline. Text after the last newline is left out, and an empty
    // capture gives no lines.
    std::vector<std::string> Lines() const
    {
        std::vector<std::string> lines;
        size_t start = 0;
        for (size_t end = printed.find('\n'); end != std::string::npos; end = printed.find('\n', start)) {
            lines.push_back(printed.substr(start, end - start));
            start = end + 1;
        }
        return lines;
    }

    // A missing function records a failure but lets the test go on; it then yields a default-built
    // value instead of calling.
    sScriptValue Call(const std::string& name, const std::vector<sScriptValue>& arguments = {})
    {
        cFuncDef* function = script->FindVariable(name);
        EXPECT_NE(function, nullptr) << name;
        return function ? script->CallFunctionWith(function, arguments) : sScriptValue();
    }
    s32 CallInt(const std::string& name, const std::vector<sScriptValue>& arguments = {})
    {
        return Call(name, arguments).intValue;
    }

    // A script global's value, read through the pointer GetVariable gives.
    s32 Global(const std::string& name)
    {
        // memcpy reads four bytes without assuming the address is aligned; a null pointer fails
        // the check and gives 0.
        const void* data = script->GetVariable(name);
        EXPECT_NE(data, nullptr) << name;
        s32 value = 0;
        if (data)
            std::memcpy(&value, data, 4);
        return value;
    }

    cScriptEnv env;
    cTypeDef* counterType = nullptr;
    sCounter counter;
    s32 hostInt = 0;
    // Registered as const int, so scripts can read it but may not assign to it.
    s32 limit = 10;
    cScript* script = nullptr;
    std::string printed;
};

} // namespace compilertest
