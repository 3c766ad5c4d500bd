/*
 * Checks how host types, fields, methods, variables and namespaces are registered with a
 * cScriptEnv and with the scripts it creates, plus script lifetime and the checks done before a
 * call. The environment owns a root namespace "global" holding built-in types and the class
 * "object", and each script's namespace hangs below it. Native methods take 4-byte slots in a byte
 * table that stores each method definition's handle. A failed registration either throws an exact
 * message, read through ThrownMessage, or returns false, and the tests confirm it leaves nothing
 * behind.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "script/func_def.h"
#include "script/namespace.h"
#include "script/native_method.h"
#include "script/object.h"
#include "script/script.h"
#include "script/script_env.h"
#include "script/script_test_hooks.h"
#include "script/type_def.h"
#include "script/variable.h"
#include "script_test_util.h"

using namespace quorbel;
using namespace quorbel::script;

namespace {

// Host class used for registration. It follows cObject's 8-byte head, which holds a type handle
// and a size, so the whole object takes 12 bytes. When round is true, Scale adds 0.5 before
// truncating, so 3 * 0.5 gives 2 rather than 1.
struct sWidget : cObject
{
    s32 value = 0;
    void Set(s32 v) { value = v; }
    s32 Get() const { return value; }
    void Scale(f32 factor, bool round) { value = static_cast<s32>(round ? value * factor + 0.5f : value * factor); }
};

// Each test gets a fresh environment, which it may reset early to test destruction.
struct EnvFixture : testing::Test
{
    EnvFixture() : env(std::make_unique<cScriptEnv>()) {}

    IScript* NewScript(const char* name = "guiScript", u32 memory = 256)
    {
        // CreateScript prints a progress line to stdout, and it is captured and dropped here to
        // keep test output quiet.
        testing::internal::CaptureStdout();
        IScript* script = env->CreateScript(name, memory, 256, 64);
        testing::internal::GetCapturedStdout();
        return script;
    }

    std::unique_ptr<cScriptEnv> env;
};

} // namespace

TEST_F(EnvFixture, EnvironmentHoldsBuiltinsAndTheObjectClass)
{
    cNamespace& root = env->GetRootNamespace();
    EXPECT_EQ(root.GetName(), "global");
    for (const char* name : {"void", "bool", "int", "float", "string", "function", "type"})
        EXPECT_EQ(root.FindType(name, false), GetBuiltinType(root.FindType(name, false)->GetId())) << name;
    EXPECT_EQ(root.FindType("unknown", false), nullptr);

    cTypeDef* object = root.FindType("object", false);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->GetId(), 18u);
    EXPECT_EQ(object->GetSize(), kObjectSize);
    EXPECT_TRUE(object->IsClass());
    EXPECT_TRUE(object->GetBases().empty());

    cVariable* size = object->FindMember("size");
    ASSERT_NE(size, nullptr);
    // The read-only size field sits right after the head's type word.
    EXPECT_EQ(size->GetOffset(), 4u);
    EXPECT_EQ(size->GetFlags(), VAR_FLAG_CONST | VAR_FLAG_MEMBER | VAR_FLAG_NATIVE);

    cVariable* name = object->FindMember("GetTypeName");
    cVariable* typeSize = object->FindMember("GetTypeSize");
    ASSERT_TRUE(name && typeSize);
    EXPECT_EQ(name->GetFlags(), 0x162);
    // Method offsets are byte offsets into the native table, so object's two methods take slots 0
    // and 4, and 8 bytes are in use.
    EXPECT_EQ(name->GetOffset(), 0u);
    EXPECT_EQ(typeSize->GetOffset(), 4u);
    EXPECT_EQ(env->GetNativeTable().used, 8u);
    cFuncDef* function = typeSize->GetFunction();
    // GetTypeSize takes one reference argument, its out-parameter, which gets the default
    // positional name arg0.
    EXPECT_EQ(function->GetArgumentBytes(), kReferenceSize);
    EXPECT_EQ(function->GetArguments()[0]->GetName(), "arg0");
    EXPECT_TRUE(function->GetArguments()[0]->IsReference());
    EXPECT_TRUE(name->GetFunction()->ReturnsReference());

    // The table slot holds the definition's handle.
    u32 slot = 0;
    // memcpy reads the slot without assuming the table is aligned.
    std::memcpy(&slot, env->GetNativeTable().data + typeSize->GetOffset(), sizeof(slot));
    EXPECT_EQ(cFuncDef::FromHandle(slot), function);
}

TEST_F(EnvFixture, RegistrationErrorsCarryExactTexts)
{
    int host = 0;
    cTypeDef* object = env->GetRootNamespace().FindType("object", false);
    cTypeDef* colors = env->RegisterEnum("Colors");
    ASSERT_NE(colors, nullptr);
    EXPECT_EQ(colors->GetSize(), 4u);
    EXPECT_TRUE(colors->IsEnum());

    cTypeDef* widget = env->RegisterClass("Widget", sizeof(sWidget), nullptr, "object");
    ASSERT_NE(widget, nullptr);
    // One byte short of sWidget, which gives the 11 in the matching message.
    const u32 small = sizeof(sWidget) - 1;

    struct sCase { std::function<void()> call; const char* message; };
    // Each call must throw exactly its message. Calls that fail leave nothing registered, so the
    // cases do not depend on each other. They rely only on Colors and Widget, which are registered
    // above.
    const sCase cases[] = {
        {[&] { env->RegisterVariable("int", "x", nullptr); }, "cRegistrator::RegisterVariable( x ) : NULL pointer to variable"},
        {[&] { env->RegisterVariable("function", "x", &host); }, "cRegistrator::RegisterVariable( x ) : no function at this address"},
        // An object holds its parent's part, head included.
        {[&] { env->RegisterClass("A", 4, nullptr, "object"); }, "cRegistrator::RegisterClass : size 4 of 'A' is smaller than its parent 'object' (8 bytes)"},
        {[&] { env->RegisterClass("A", small, nullptr, "Widget"); }, "cRegistrator::RegisterClass : size 11 of 'A' is smaller than its parent 'Widget' (12 bytes)"},
        {[&] { env->RegisterVariable("nope", "x", &host); }, "cRegistrator::RegisterVariable( x ) : 'nope' isn't a valid type"},
        {[&] { env->RegisterClass("object", 8, nullptr, ""); }, "cRegistrator::RegisterClass : redefinition of 'object'"},
        {[&] { env->RegisterClass("A", 8, nullptr, "object&"); }, "cRegistrator::RegisterClass : invalid parent type 'object&'"},
        {[&] { env->RegisterClass("A", 8, nullptr, "const object"); }, "cRegistrator::RegisterClass : invalid parent type 'const object'"},
        {[&] { env->RegisterClass("A", 8, nullptr, "nope"); }, "cRegistrator::RegisterClass : 'nope' isn't a valid type"},
        {[&] { env->RegisterClass("A", 8, nullptr, "Colors"); }, "cRegistrator::RegisterClass : 'Colors' isn't a valid type for inheritance"},
        {[&] { env->RegisterClass("size", 8, NativeMethod(&sWidget::Get), "object"); }, "cRegistrator::RegisterClass : redefinition of class member 'size::size'"},
        {[&] { env->RegisterClassField(nullptr, "int", "f", 0); }, "cRegistrator::RegisterClassField : invalid class handle, field 'f'"},
        {[&] { env->RegisterClassField(colors, "int", "f", 0); }, "cRegistrator::RegisterClassField : 'Colors' isn't an object"},
        {[&] { env->RegisterClassField(object, "int", "size", 0); }, "cRegistrator::RegisterClassField : redefinition of class member 'object::size'"},
        {[&] { env->RegisterClassField(object, "nope", "f", 0); }, "cRegistrator::RegisterClassField : 'nope' isn't a valid type"},
        {[&] { env->RegisterClassField(object, "int", "f", 6); }, "cRegistrator::RegisterClassField : field 'f' lies outside class 'object'"},
        {[&] { env->RegisterClassMethod(nullptr, "void", "m", "", NativeMethod(&sWidget::Get)); }, "cRegistrator::RegisterClassMethod : invalid class handle, method 'm'"},
        {[&] { env->RegisterClassMethod(colors, "void", "m", "", NativeMethod(&sWidget::Get)); }, "cRegistrator::RegisterClassMethod : 'Colors' isn't an object"},
        {[&] { env->RegisterClassMethod(object, "void", "GetTypeName", "", NativeMethod(&sWidget::Get)); }, "cRegistrator::RegisterClassMethod : redefinition of class member 'object::GetTypeName'"},
        {[&] { env->RegisterClassMethod(object, "nope", "m", "", NativeMethod(&sWidget::Get)); }, "cRegistrator::RegisterClassMethod : 'nope' isn't a valid type"},
        {[&] { env->RegisterClassMethod(object, "void", "m", "int, nope&", NativeMethod(&sWidget::Get)); }, "cStringParser::ParseArguments : 'nope' isn't a valid type"},
        {[&] { env->RegisterClassMethod(object, "int", "m", "float", NativeMethod(&sWidget::Set)); }, "cRegistrator::RegisterClassMethod : native signature of 'm' doesn't match its declaration"},
        {[&] { env->RegisterClassMethod(object, "void", "m", "int&", NativeMethod(&sWidget::Set)); }, "cRegistrator::RegisterClassMethod : native signature of 'm' doesn't match its declaration"},
        {[&] { env->RegisterClassMethod(object, "float", "m", "", NativeMethod(&sWidget::Get)); }, "cRegistrator::RegisterClassMethod : native signature of 'm' doesn't match its declaration"},
        {[&] { env->RegisterClassMethod(object, "void", "m", "", nullptr); }, "cRegistrator::RegisterClassMethod : NULL pointer to method 'm'"},
        {[&] { env->RegisterEnum("Colors"); }, "cRegistrator::RegisterEnum : redefinition of 'Colors'"},
        {[&] { env->RegisterVariable("nope::int", "x", &host); }, "cStringParser::ParseNamespace : 'nope' isn't a member of 'global'"},
    };
    for (const sCase& c : cases)
        EXPECT_EQ(ThrownMessage(c.call), c.message);

    // Nothing was registered by a failed call.
    EXPECT_EQ(env->GetRootNamespace().FindType("A", false), nullptr);
    EXPECT_EQ(env->GetRootNamespace().FindType("size", false), nullptr);
    EXPECT_EQ(env->GetRootNamespace().FindVariable("x", false), nullptr);
    // A size equal to the parent's is accepted; only a smaller one is refused.
    EXPECT_NE(env->RegisterClass("Same", sizeof(sWidget), nullptr, "Widget"), nullptr);
    EXPECT_EQ(object->FindMember("m"), nullptr);
    EXPECT_EQ(object->FindMember("f"), nullptr);
    EXPECT_EQ(env->GetNativeTable().used, 8u);
    // These two calls report failure by returning false, not by throwing.
    EXPECT_FALSE(env->RegisterFunction("void", "f", "", NativeFunction(+[]() {})));
    EXPECT_FALSE(env->RegisterEnumValue(colors, "red", 1));
    EXPECT_TRUE(colors->GetEnumValues().empty());
}

TEST_F(EnvFixture, ClassesKeepTheirGivenSize)
{
    // A qualified class name creates the "ui" namespace on demand and places the class there.
    cTypeDef* widget = env->RegisterClass("ui::Widget", sizeof(sWidget), nullptr, "object");
    ASSERT_NE(widget, nullptr);
    EXPECT_EQ(widget->GetSize(), sizeof(sWidget));
    EXPECT_EQ(widget->GetMembers().GetPath(), "ui::Widget");
    EXPECT_EQ(env->GetRootNamespace().FindNamespace("ui", false)->FindType("Widget", false), widget);
    EXPECT_TRUE(widget->IsInheritedFrom(env->GetRootNamespace().FindType("object", false)));
    EXPECT_NE(widget->FindMember("GetTypeName"), nullptr);

    sWidget probe;
    // The field offset is measured on a live instance, so it follows sWidget's real layout.
    const u32 offset = static_cast<u32>(reinterpret_cast<u8*>(&probe.value) - reinterpret_cast<u8*>(&probe));
    EXPECT_TRUE(env->RegisterClassField(widget, "int", "value", offset));
    EXPECT_TRUE(env->RegisterClassMethod(widget, "void", "Scale", "float, bool", NativeMethod(&sWidget::Scale)));
    cFuncDef* scale = widget->FindMember("Scale")->GetFunction();
    // A float by value takes 4 bytes and a bool 1, which makes 5 argument bytes.
    EXPECT_EQ(scale->GetArgumentBytes(), 5u);
    // Adding fields and methods does not grow the size given at registration.
    EXPECT_EQ(widget->GetSize(), sizeof(sWidget));

    // A constructor becomes a method named after the class.
    cTypeDef* made = env->RegisterClass("Made", 8, NativeMethod(&sWidget::Get), "object");
    cVariable* constructor = made->GetMembers().FindVariable("Made", false);
    ASSERT_NE(constructor, nullptr);
    // The constructor's method returns void, although the native it wraps returns an int.
    EXPECT_EQ(constructor->GetFunction()->GetReturnType(), GetBuiltinType(TYPE_VOID));
}

TEST_F(EnvFixture, DeclarationStrings)
{
    cStringParser parser(&env->GetRootNamespace());
    sTypeDecl decl = parser.ParseType("const int&");
    EXPECT_EQ(decl.type, GetBuiltinType(TYPE_INT));
    EXPECT_TRUE(decl.isConst && decl.isReference);
    decl = parser.ParseType("int");
    EXPECT_FALSE(decl.isConst || decl.isReference);
    // An unknown type name gives a null type, whereas extra words in the text throw.
    EXPECT_EQ(parser.ParseType("nope").type, nullptr);
    EXPECT_EQ(ThrownMessage([&] { parser.ParseType("int int"); }), "cStringParser::ParseType : unexpected 'int' in 'int int'");

    cNamespace scratch(&env->GetRootNamespace(), "scratch");
    cFuncDef* function = scratch.AllocateFunctionDef("f", GetBuiltinType(TYPE_VOID), false);
    // Unnamed arguments are named arg0, arg1 and so on by position.
    parser.ParseArguments("int, const float&", function);
    ASSERT_EQ(function->GetArguments().size(), 2u);
    EXPECT_EQ(function->GetArguments()[0]->GetName(), "arg0");
    EXPECT_EQ(function->GetArguments()[1]->GetName(), "arg1");
    EXPECT_EQ(function->GetArguments()[1]->GetFlags(), VAR_FLAG_ARGUMENT | VAR_FLAG_REFERENCE | VAR_FLAG_CONST);
    // The int is passed by value in 4 bytes, and the const float& takes a reference's size.
    EXPECT_EQ(function->GetArgumentBytes(), 4 + kReferenceSize);

    for (const char* bad : {"int,", ",int", "int float"})
        EXPECT_NE(ThrownMessage([&] { parser.ParseArgumentTypes(bad); }), "") << bad;
    // Empty names, leading or trailing "::", and two words are all refused with a message.
    for (const char* bad : {"", "a::", "::a", "a b"})
        EXPECT_NE(ThrownMessage([&] {
                      std::string last;
                      parser.ParseNamespace(bad, last);
                  }),
                  "")
            << bad;
}

TEST_F(EnvFixture, NamespacedHostVariables)
{
    s32 speed = 3;
    f32 scale = 0.5f;
    s32* target = &speed;
    // Both levels, "game" and "game::ui", are created by one call.
    EXPECT_TRUE(env->RegisterNamespace("game::ui"));
    // The missing "physics" level is created on demand by the variable's qualified name.
    EXPECT_TRUE(env->RegisterVariable("const int", "game::physics::speed", &speed));
    EXPECT_TRUE(env->RegisterVariable("float", "game::ui::scale", &scale));
    // A reference variable is registered with the address of a host pointer, not of the int
    // itself.
    EXPECT_TRUE(env->RegisterVariable("int&", "game::target", &target));
    // Registering the same name again returns false.
    EXPECT_FALSE(env->RegisterVariable("float", "game::ui::scale", &scale));

    cNamespace* game = env->GetRootNamespace().FindNamespace("game", false);
    ASSERT_NE(game, nullptr);
    cVariable* speedVariable = game->FindNamespace("physics", false)->FindVariable("speed", false);
    ASSERT_NE(speedVariable, nullptr);
    EXPECT_EQ(speedVariable->GetData(), &speed);
    EXPECT_EQ(speedVariable->GetFlags(), VAR_FLAG_GLOBAL | VAR_FLAG_HOST_DATA | VAR_FLAG_CONST);
    EXPECT_EQ(game->FindVariable("target", false)->GetFlags(),
              VAR_FLAG_GLOBAL | VAR_FLAG_HOST_DATA | VAR_FLAG_REFERENCE);
    // The info line gives the type, full path, value with four decimals and size in parentheses.
    EXPECT_EQ(game->FindNamespace("ui", false)->FormatVariableInfo(
                  game->FindNamespace("ui", false)->FindVariable("scale", false)),
              "float game::ui::scale = 0.5000( 4 )\n");
}

TEST_F(EnvFixture, ScriptsSeeTheEnvironmentButNotEachOther)
{
    s32 shared = 1, own = 2, other = 3;
    // Registered on the environment, so every script sees it through its parent namespace.
    env->RegisterVariable("int", "shared", &shared);
    IScript* script = NewScript("first");
    IScript* second = NewScript("second");
    ASSERT_TRUE(script && second);
    EXPECT_TRUE(script->RegisterVariable("int", "own", &own));
    // Each script has its own namespace, so both can register "own".
    EXPECT_TRUE(second->RegisterVariable("int", "own", &other));
    EXPECT_TRUE(script->RegisterVariable("int", "inner::deep", &own));

    cScript* concrete = static_cast<cScript*>(script);
    EXPECT_EQ(concrete->GetNamespace().GetParent(), &env->GetRootNamespace());
    EXPECT_EQ(concrete->GetNamespace().FindVariable("shared", true)->GetData(), &shared);
    EXPECT_EQ(env->GetRootNamespace().FindVariable("own", true), nullptr);
    EXPECT_EQ(script->GetVariable("own"), &own);
    EXPECT_EQ(second->GetVariable("own"), &other);
    // GetVariable looks only in the script's own namespace, so environment variables give null.
    EXPECT_EQ(script->GetVariable("shared"), nullptr);

    // FindVariable names functions only.
    EXPECT_EQ(script->FindVariable("own"), nullptr);
    EXPECT_EQ(script->FindVariable("missing"), nullptr);
    // "inner::deep" names a variable, not a function, so the result is null.
    EXPECT_EQ(script->FindVariable("inner::deep"), nullptr);
    cFuncDef* function = concrete->GetNamespace().AllocateFunctionDef("Run", GetBuiltinType(TYPE_VOID), false);
    // A script function is a definition plus a function-typed variable holding it.
    concrete->GetNamespace().AllocateVariable(GetBuiltinType(TYPE_FUNCTION), "Run", VAR_FLAG_GLOBAL, function);
    EXPECT_EQ(script->FindVariable("Run"), function);
    EXPECT_EQ(ThrownMessage([&] { script->FindVariable("nope::Run"); }),
              "cStringParser::ParseNamespace : 'nope' isn't a member of 'first'");
    EXPECT_EQ(ThrownMessage([&] { script->CallFunction("missing"); }),
              "cScript::CallFunction : function 'missing' not found");
    EXPECT_EQ(ThrownMessage([&] { script->CallFunction(static_cast<const cFuncDef*>(nullptr)); }),
              "cScript::CallFunction : NULL pointer to function");

    // Built-in operators come with every script, once.
    EXPECT_EQ(concrete->GetNamespace().GetOperators().size(), 40u);
}

// A function runs only in the script that compiled it: another script's
// machine would run its own code at that start index.
TEST_F(EnvFixture, AFunctionOfAnotherScriptIsRefusedBeforeAnythingRuns)
{
    cScript* first = static_cast<cScript*>(NewScript("first", 64));
    cScript* second = static_cast<cScript*>(NewScript("second", 64));
    ASSERT_TRUE(first && second);
    testing::internal::CaptureStdout();
    ASSERT_TRUE(first->CompileText("int one() { return 1; }\n"));
    ASSERT_TRUE(second->CompileText("int hits; int count() { hits += 1; return hits; }\n"));
    testing::internal::GetCapturedStdout();
    const cFuncDef* one = first->FindVariable("one");
    ASSERT_NE(one, nullptr);
    const std::string refused = "cScript::CallFunction : function 'one' isn't a function of script 'second'";
    EXPECT_EQ(ThrownMessage([&] { second->CallFunction(one); }), refused);
    EXPECT_EQ(ThrownMessage([&] { second->CallFunctionWith(one, {}); }), refused);
    s32 hits = -1;
    std::memcpy(&hits, second->GetVariable("hits"), 4);
    // hits is still 0, so count never ran; the refusal came before any code executed.
    EXPECT_EQ(hits, 0);
    // The compiling script itself runs the function and gets 1.
    EXPECT_EQ(first->CallFunctionWith(one, {}).intValue, 1);
}

TEST_F(EnvFixture, ScriptLifetimeUnderItsOwnerAndTheEnvironment)
{
    testing::internal::CaptureStdout();
    IScript* script = env->CreateScript("guiScript", 256, 256, 64);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Creating script 'guiScript'... succeeded\n");
    ASSERT_NE(script, nullptr);
    IScript* kept = NewScript("kept");
    EXPECT_EQ(env->GetScripts().size(), 2u);

    // Release also removes the script from the environment's list.
    script->Release();
    EXPECT_EQ(env->GetScripts().size(), 1u);
    EXPECT_EQ(env->GetScripts()[0], kept);
    env->ReleaseScripts();
    EXPECT_TRUE(env->GetScripts().empty());
    // This script is left in place so the environment's destructor has to release it.
    NewScript("left for the destructor");
    env.reset();
}

TEST_F(EnvFixture, ScriptMemoryAllocationFailureGivesNull)
{
    // Only the next allocation fails, so the later NewScript succeeds.
    FailNextScriptMemoryAllocation();
    testing::internal::CaptureStdout();
    IScript* script = env->CreateScript("guiScript", 256, 256, 64);
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(script, nullptr);
    // The failure text follows the progress text, and the failed script is never listed.
    EXPECT_EQ(printed, "Creating script 'guiScript'... "
                       "cScript::cScript : failed to allocate script memory, 256 bytes needed\n");
    EXPECT_TRUE(env->GetScripts().empty());
    EXPECT_NE(NewScript(), nullptr);
}

TEST_F(EnvFixture, FullMethodBlocksRefuseMoreMethods)
{
    // A script's methods take slots in its memory: 8 bytes hold two.
    IScript* script = NewScript("small", 8);
    cTypeDef* widget = script->RegisterClass("Widget", sizeof(sWidget), nullptr, "object");
    EXPECT_TRUE(script->RegisterClassMethod(widget, "void", "A", "int", NativeMethod(&sWidget::Set)));
    EXPECT_TRUE(script->RegisterClassMethod(widget, "int", "B", "", NativeMethod(&sWidget::Get)));
    EXPECT_EQ(ThrownMessage([&] { script->RegisterClassMethod(widget, "int", "C", "", NativeMethod(&sWidget::Get)); }),
              "cRegistrator::RegisterClassMethod : method table is full, method 'Widget::C'");
    EXPECT_EQ(widget->FindMember("C"), nullptr);
    // A method registered with a script does not carry VAR_FLAG_NATIVE.
    EXPECT_FALSE(widget->FindMember("A")->HasFlag(VAR_FLAG_NATIVE));

    // The environment's table has 128 slots; "object" took two.
    cTypeDef* big = env->RegisterClass("Big", sizeof(sWidget), nullptr, "object");
    // The 126 methods plus object's two fill all 128 slots.
    for (int i = 0; i < 126; ++i)
        ASSERT_TRUE(env->RegisterClassMethod(big, "int", "M" + std::to_string(i), "", NativeMethod(&sWidget::Get)));
    EXPECT_EQ(env->GetNativeTable().used, cScriptEnv::kNativeTableBytes);
    EXPECT_EQ(ThrownMessage([&] { env->RegisterClassMethod(big, "int", "Last", "", NativeMethod(&sWidget::Get)); }),
              "cRegistrator::RegisterClassMethod : method table is full, method 'Big::Last'");
}

TEST(ScriptCompileText, QualifiedNamesOpenNamespaces)
{
    // Each qualifier level becomes a nested namespace block around the definition, with no space
    // before its braces.
    EXPECT_EQ(cScript::BuildSource("void", "ui::OnClick", "", "{ }"), "namespace ui{ void OnClick(){ }}");
    EXPECT_EQ(cScript::BuildSource("int", "a::b::F", "int x", "{ return x; }"),
              "namespace a{ namespace b{ int F(int x){ return x; }}}");
    // An unqualified name produces a plain definition.
    EXPECT_EQ(cScript::BuildSource("void", "Plain", "", "{}"), "void Plain(){}");
}

TEST(ScriptObject, NativesReadTheTypeThroughTheFirstWord)
{
    cScriptEnv env;
    cTypeDef* widget = env.RegisterClass("Widget", sizeof(sWidget), nullptr, "object");
    sWidget object;
    // Assigning a cObject over the base part writes the head that the natives read.
    static_cast<cObject&>(object) = cObject(widget);
    EXPECT_EQ(object.GetTypeName(), "Widget");
    s32 size = 0;
    EXPECT_EQ(object.GetTypeSize(size), static_cast<s32>(sizeof(sWidget)));
    EXPECT_EQ(size, static_cast<s32>(sizeof(sWidget)));
    u32 head[2];
    std::memcpy(head, &object, sizeof(head));
    // The head holds the type's handle, then the size it was registered with.
    EXPECT_EQ(head[0], widget->GetHandle());
    EXPECT_EQ(head[1], sizeof(sWidget));
    // A default head has no type, so its type name is empty.
    EXPECT_EQ(cObject().GetTypeName(), "");
}
