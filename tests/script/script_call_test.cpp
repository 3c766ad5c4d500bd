/*
 * Checks that a script assembled by hand can call host methods through registered native thunks,
 * that the object cell comes back after nested script methods, that calling into a script that is
 * already running throws, and that a call by name logs the variables. The fixture registers the
 * Counter class with its field and methods, binds two host counters and creates the script. Each
 * test then reserves slots in script memory with Function and Allocate, appends instructions with
 * Emit, and calls the function. Function must come before the function's instructions, because it
 * takes the current code size as the start index.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "script/func_def.h"
#include "script/instruction.h"
#include "script/namespace.h"
#include "script/native_method.h"
#include "script/object.h"
#include "script/script.h"
#include "script/script_env.h"
#include "script/type_def.h"
#include "script/variable.h"
#include "script_test_util.h"

using namespace quorbel;
using namespace quorbel::script;

namespace {

// Host object behind the script class "Counter". Reenter calls back into the script through the
// stored script and reentry function, so a running script can be made to call itself.
struct sCounter : cObject
{
    using cObject::cObject;

    // Scripts reach this field directly at ValueOffset(). Both MOV and MADD in the object-cell
    // test address it this way.
    s32 value = 0;
    cScript* script = nullptr;
    const cFuncDef* reentry = nullptr;

    void Add(s32 amount) { value += amount; }
    s32 Get() const { return value; }
    bool Above(s32 limit) const { return value > limit; }
    f32 Scaled(f32 factor, bool negate) const { return (negate ? -factor : factor) * static_cast<f32>(value); }
    // Dereferences script, so it may only run after a test has set script and reentry.
    void Reenter() { script->CallFunction(reentry); }
};

// A script over an environment that knows the class "Counter" and two host
// counters; programs are assembled by hand into the script's code.
struct ScriptCallFixture : testing::Test
{
    ScriptCallFixture()
    {
        // The class size is the real sizeof(sCounter), so script field offsets match the host
        // layout. "object" is the type whose GetTypeName member the first test calls on a Counter.
        counterType = env.RegisterClass("Counter", sizeof(sCounter), nullptr, "object");
        // The offset is measured on a real instance rather than written by hand, so it stays right
        // if sCounter's layout changes.
        env.RegisterClassField(counterType, "int", "value", ValueOffset());
        env.RegisterClassMethod(counterType, "void", "Add", "int", NativeMethod(&sCounter::Add));
        env.RegisterClassMethod(counterType, "int", "Get", "", NativeMethod(&sCounter::Get));
        env.RegisterClassMethod(counterType, "bool", "Above", "int", NativeMethod(&sCounter::Above));
        // Parameter types are given as one comma-separated string, in the same order as Scaled's
        // parameters.
        env.RegisterClassMethod(counterType, "float", "Scaled", "float, bool", NativeMethod(&sCounter::Scaled));
        env.RegisterClassMethod(counterType, "void", "Reenter", "", NativeMethod(&sCounter::Reenter));
        // Reassigned here because counterType exists only after RegisterClass. The
        // default-constructed members are replaced by counters that carry the type.
        first = sCounter(counterType);
        second = sCounter(counterType);
        // Registered after the reassignment, so the bound addresses are those of the fixture
        // members the tests read.
        env.RegisterVariable("Counter", "first", &first);
        env.RegisterVariable("Counter", "second", &second);
        // Output printed while the script is created is captured and discarded to keep the test
        // log quiet.
        testing::internal::CaptureStdout();
        script = static_cast<cScript*>(env.CreateScript("guiScript", 256, 256, 64));
        testing::internal::GetCapturedStdout();
    }

    static u32 ValueOffset()
    {
        sCounter probe;
        // Byte distance from the start of the object to value, taken from a default-constructed
        // probe.
        return static_cast<u32>(reinterpret_cast<u8*>(&probe.value) - reinterpret_cast<u8*>(&probe));
    }

    // A script function with its slot in the script memory.
    cFuncDef* Function(const char* name, u32 returnType = TYPE_INT)
    {
        // Function makes a global "function" variable whose memory slot holds the function's
        // handle. That slot's offset, found by Slot(name), is the second operand of the function's
        // OP_RET.
        cNamespace& scope = script->GetNamespace();
        cFuncDef* function = scope.AllocateFunctionDef(name, GetBuiltinType(returnType), false);
        cVariable* variable = scope.AllocateVariable(GetBuiltinType(TYPE_FUNCTION), name, VAR_FLAG_GLOBAL, function);
        variable->SetOffset(Allocate(function->GetHandle()));
        // The start index is the current code size, so every instruction emitted after this call
        // belongs to this function until the next Function or SetStartIndex.
        function->SetStartIndex(static_cast<u32>(script->GetCode().size()));
        return function;
    }
    // Appends 4 bytes to script memory and returns where they went. For example, with used at 8
    // the value is written at 8, used becomes 12, and 8 is returned.
    u32 Allocate(u32 value)
    {
        sSlotBlock& memory = script->GetMemory();
        std::memcpy(memory.data + memory.used, &value, 4);
        memory.used += 4;
        return memory.used - 4;
    }
    u32 Slot(const char* name) { return script->GetNamespace().FindVariable(name, false)->GetOffset(); }
    u32 Method(const char* name) { return counterType->FindMember(name)->GetOffset(); }
    cVariable* Host(const char* name) { return env.GetRootNamespace().FindVariable(name, false); }

    void Emit(u32 opcode, void** result, void** baseA, u32 offA, void** baseB = nullptr, u32 offB = 0, u32 extra = 0)
    {
        // The brace order differs from Emit's parameter order: baseB and extra come before offA
        // and offB.
        script->GetCode().push_back({opcode, result, baseA, baseB, extra, offA, offB});
    }
    void** Mem() { return script->GetMemoryCell(); }
    void** Table() { return env.GetNativeTableCell(); }
    void** Default() { return script->GetInterpreter().GetDefaultCell(); }
    void MethodCall(const char* method, const char* object)
    {
        // The method's member offset is the operand into the native method table, and the host
        // variable's data cell supplies the object the call runs on.
        Emit(OP_MTDCALL, Default(), Table(), Method(method), Host(object)->GetDataCell(), 0);
    }

    cScriptEnv env;
    cTypeDef* counterType = nullptr;
    sCounter first;
    sCounter second;
    cScript* script = nullptr;
};

} // namespace

TEST_F(ScriptCallFixture, NativeMethodsThroughRegisteredThunks)
{
    ASSERT_NE(script, nullptr);
    // Add(7) runs twice on first, then Get reads 14 back.
    cFuncDef* main = Function("main");
    const u32 seven = Allocate(7);
    Emit(OP_PUSH, Default(), Mem(), seven);
    MethodCall("Add", "first");
    Emit(OP_PUSH, Default(), Mem(), seven);
    MethodCall("Add", "first");
    MethodCall("Get", "first");
    // Get's result is taken from the interpreter's return cell, with main's slot as the second
    // operand.
    Emit(OP_RETI, Default(), script->GetInterpreter().GetReturnCell(), 0, Mem(), Slot("main"));

    EXPECT_EQ(script->CallFunctionWith(main, {}).intValue, 14);
    EXPECT_EQ(first.value, 14);
    EXPECT_EQ(second.value, 0);
    // The two pushed arguments were consumed by the two Add calls, so the data stack is empty
    // again.
    EXPECT_EQ(script->GetInterpreter().GetDataTop(), 0u);

    // bool and float results land in the return value cell.
    cFuncDef* above = Function("above", TYPE_BOOL);
    // first.value is still 14 from above, so Above(13) gives true.
    Emit(OP_PUSH, Default(), Mem(), Allocate(13));
    MethodCall("Above", "first");
    Emit(OP_RET, Default(), Mem(), Slot("above"));
    EXPECT_TRUE(script->CallFunctionWith(above, {}).boolValue);

    cFuncDef* scaled = Function("scaled", TYPE_FLOAT);
    f32 half = 0.5f;
    u32 bits;
    // Allocate only takes u32, so the float is stored by its bit pattern.
    std::memcpy(&bits, &half, 4);
    const u32 halfAt = Allocate(bits);
    const u32 yesAt = Allocate(1);
    Emit(OP_PUSH, Default(), Mem(), halfAt);
    Emit(OP_PUSH, Default(), Mem(), yesAt, nullptr, 0, 1);
    // Scaled(0.5, true) on value 14 gives -(0.5) * 14 = -7.
    MethodCall("Scaled", "first");
    Emit(OP_RET, Default(), Mem(), Slot("scaled"));
    EXPECT_EQ(script->CallFunctionWith(scaled, {}).floatValue, -7.0f);

    // A reference result: the cell holds the address of the type's name.
    cFuncDef* name = Function("name", TYPE_VOID);
    // GetTypeName is looked up on the "object" type but called on second, so the reported name is
    // the dynamic class, "Counter".
    Emit(OP_MTDCALL, Default(), Table(), env.GetRootNamespace().FindType("object", false)->FindMember("GetTypeName")->GetOffset(),
         Host("second")->GetDataCell(), 0);
    Emit(OP_RET, Default(), Mem(), Slot("name"));
    script->CallFunction(name);
    const std::string* text = nullptr;
    // The cell holds a pointer to the string, so its bytes are copied out rather than read as a
    // value.
    std::memcpy(&text, script->GetReturnValue(), sizeof(text));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(*text, "Counter");
}

TEST_F(ScriptCallFixture, TheObjectCellIsRestoredAfterAMethod)
{
    // main: first.outer(); outer: second.inner(); result = this->value; inner: this->value += 1
    first.value = 10;
    second.value = 20;
    // Script methods on Counter. Unlike natives, they are called with Mem() and a memory slot
    // holding the function handle as the method operand.
    counterType->AddMethod("outer", GetBuiltinType(TYPE_VOID), false);
    counterType->AddMethod("inner", GetBuiltinType(TYPE_VOID), false);
    cFuncDef* outer = counterType->FindMember("outer")->GetFunction();
    cFuncDef* inner = counterType->FindMember("inner")->GetFunction();
    const u32 outerSlot = Allocate(outer->GetHandle());
    const u32 innerSlot = Allocate(inner->GetHandle());
    const u32 result = Allocate(0);
    const u32 one = Allocate(1);
    void** object = script->GetInterpreter().GetObjectCell();

    cFuncDef* main = Function("main", TYPE_VOID);
    Emit(OP_MTDCALL, Default(), Mem(), outerSlot, Host("first")->GetDataCell(), 0);
    Emit(OP_RET, Default(), Mem(), Slot("main"));
    // The start indices are set just before each body is emitted, so main, outer and inner follow
    // one another in the code vector.
    outer->SetStartIndex(static_cast<u32>(script->GetCode().size()));
    Emit(OP_MTDCALL, Default(), Mem(), innerSlot, Host("second")->GetDataCell(), 0);
    // Runs after inner returns. It reads value through the object cell, so a result of 10 shows
    // the cell was set back to first after inner ran on second.
    Emit(OP_MOV, Default(), Mem(), result, object, ValueOffset());
    Emit(OP_RET, Default(), Mem(), outerSlot);
    inner->SetStartIndex(static_cast<u32>(script->GetCode().size()));
    // Adds one through the object cell, so second goes from 20 to 21.
    Emit(OP_MADD, Default(), object, ValueOffset(), Mem(), one);
    Emit(OP_RET, Default(), Mem(), innerSlot);

    script->CallFunctionWith(main, {});
    EXPECT_EQ(second.value, 21);
    u32 read = 0;
    std::memcpy(&read, script->GetMemory().data + result, 4);
    EXPECT_EQ(read, 10u);
    // After the outermost method returns, the object cell is cleared.
    EXPECT_EQ(*object, nullptr);
}

TEST_F(ScriptCallFixture, ReentryIntoARunningScriptThrows)
{
    cFuncDef* main = Function("main", TYPE_VOID);
    MethodCall("Reenter", "first");
    Emit(OP_RET, Default(), Mem(), Slot("main"));
    first.script = script;
    first.reentry = main;
    // Reenter calls CallFunction(main) while main is still running, which is refused with this
    // message.
    EXPECT_EQ(ThrownMessage([&] { script->CallFunction(main); }),
              "cInterpreter::CallFunction : script is already running");
    // Even after the throw, the interpreter is left not running.
    EXPECT_FALSE(script->GetInterpreter().IsRunning());
    // Clears the back pointer so the counter no longer refers to the script.
    first.script = nullptr;
}

TEST_F(ScriptCallFixture, CallByNameLogsTheVariables)
{
    s32 visible = 5;
    // The variable lives in the script's namespace, so the listing shows it with the guiScript
    // prefix.
    script->RegisterVariable("int", "visible", &visible);
    Function("main", TYPE_VOID);
    Emit(OP_RET, Default(), Mem(), Slot("main"));
    testing::internal::CaptureStdout();
    script->CallFunction("main");
    const std::string printed = testing::internal::GetCapturedStdout();
    // The listing shows main's slot, which prints the function name, then the registered int, each
    // followed by its size in bytes.
    EXPECT_EQ(printed, "+------------- Variables -------------+\n"
                       "function guiScript::main = 'main'( 4 )\n"
                       "int guiScript::visible = 5( 4 )\n"
                       "+-------------------------------------+\n");
}
