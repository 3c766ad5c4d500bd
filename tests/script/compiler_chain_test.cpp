/*
 * Drives cScript's whole compile chain: parse, code tree, generated instructions, script memory
 * and calls. Compiles through the fixture go into one shared script, so later sources can use
 * names declared earlier. The tests cover the Dump listing, operator choice by operand type,
 * instruction layout, memory order and exhaustion, full rollback of a failed compile, refusal to
 * compile while the script runs, Compile built from parts, and the variable table printed by
 * CallFunction.
 */
#include <gtest/gtest.h>

#include <memory>

#include "compiler_fixture.h"
#include "script/compile_messages.h"
#include "script/script_parser.h"
#include "script_test_util.h"
#include "support/temp_dir.h"

using namespace compilertest;
using testsupport::TempDir;
using testsupport::WriteFileBytes;

namespace {

using ChainTest = CompilerFixture;

// A host object whose method compiles into the script that calls it.
struct sCompiler : cObject
{
    using cObject::cObject;

    // Set by the test to the running script, so Run compiles into the same script that is calling
    // it.
    cScript* script = nullptr;
    // Keeps Run's result. It starts as true, so only a refused compile makes it false.
    bool compiled = true;

    void Run() { compiled = script->CompileText("int late() { return 1; }"); }
};

// Collects the opcode of each instruction from index from to the end of the script's code.
std::vector<u32> Opcodes(cScript& script, size_t from = 0)
{
    std::vector<u32> opcodes;
    for (size_t i = from; i < script.GetCode().size(); ++i)
        opcodes.push_back(script.GetCode()[i].opcode);
    return opcodes;
}

TEST_F(ChainTest, DumpListsTreesCodeAndMemory)
{
    TempDir dir;
    const std::string file = dir.File("two.s");
    WriteFileBytes(file, "int g;\n"
                         "int add(int a, int b) { return a + b; }\n"
                         "void set() { g = add(1, 2); }\n");
    cCompileMessages parseMessages;
    // Parsing the same file separately gives the syntax listing that Dump prints first.
    const std::string syntaxListing = cScriptParser().ParseFile(file, parseMessages)->List();

    testing::internal::CaptureStdout();
    // Dump prints the syntax tree, the code tree, one "opcode : offA, offB" line per instruction,
    // and finally the bytes of script memory used.
    const bool dumped = script->Dump(file);
    printed = testing::internal::GetCapturedStdout();
    ASSERT_TRUE(dumped) << printed;
    EXPECT_EQ(printed, syntaxListing +
                           "CNT_SCRIPT\n"
                           "  CNT_FUNCTION\n"
                           "    CNT_STATEMENT_BLOCK\n"
                           "      CNT_RETURN\n"
                           "        CNT_OPERATOR\t+\n"
                           "          CNT_VARIABLE\ta : 5\n"
                           "          CNT_VARIABLE\tb : 5\n"
                           "  CNT_FUNCTION\n"
                           "    CNT_STATEMENT_BLOCK\n"
                           "      CNT_OPERATOR\t=\n"
                           "        CNT_VARIABLE\tg : 4\n"
                           "        CNT_FUNCTION_CALL\n"
                           "          CNT_CONST_INT\t'1'\n"
                           "          CNT_CONST_INT\t'2'\n"
                           "add : 0, 4\n"
                           "reti : 0, 4\n"
                           "ret : 4, 0\n"
                           "push : 12, 0\n"
                           "push : 16, 0\n"
                           "call : 4, 0\n"
                           "mov : 0, 0\n"
                           "ret : 8, 0\n"
                           "'" + file + "' : 20 bytes used\n");
    EXPECT_EQ(script->FindVariable("add")->GetStartIndex(), 0u);
    // add compiles to three instructions (add, reti, ret), so set starts at index 3.
    EXPECT_EQ(script->FindVariable("set")->GetStartIndex(), 3u);
    Call("set");
    // set stores add(1, 2), so g ends up as 3.
    EXPECT_EQ(Global("g"), 3);
}

TEST_F(ChainTest, DumpOfAMissingFileFails)
{
    TempDir dir;
    testing::internal::CaptureStdout();
    EXPECT_FALSE(script->Dump(dir.File("missing.s")));
    printed = testing::internal::GetCapturedStdout();
    // A missing file is reported as an error and prints no memory summary.
    EXPECT_NE(printed.find("error"), std::string::npos) << printed;
    EXPECT_EQ(printed.find("bytes used"), std::string::npos) << printed;
}

TEST_F(ChainTest, OperatorsAreChosenByOperandTypes)
{
    ASSERT_TRUE(Compile("int a; int b; float x; float y;\n"
                        "void f() { a = b; x = y; a += b; x *= y; a -= b; x /= y; }\n"))
        << printed;
    // Integer pairs choose MOV, MADD and MSUB, while float pairs choose MOVF, MMULF and MDIVF.
    EXPECT_EQ(Opcodes(*script), (std::vector<u32>{OP_MOV, OP_MOVF, OP_MADD, OP_MMULF, OP_MSUB, OP_MDIVF, OP_RET}));
    // a and x come from the previous compile. Assigning a float to an int has no matching
    // operator, and no conversion is inserted.
    EXPECT_FALSE(Compile("void g() { a = x; }"));
    EXPECT_EQ(printed, "string( 1 ) error : '=' : no matching operator found\n");
}

TEST_F(ChainTest, GeneratedShapes)
{
    const size_t before = script->GetCode().size();
    ASSERT_TRUE(Compile("void empty() { }\n"
                        "void count(int& out) { for (int i = 0; i < 3; i += 1) out += i; }\n"))
        << printed;
    EXPECT_EQ(script->FindVariable("empty")->GetStartIndex(), before);
    // The empty function is a single RET. The loop is laid out as init MOV, LOOP, compare LT,
    // UNREF, the body's MADD, the increment's MADD, and the final RET.
    EXPECT_EQ(Opcodes(*script, before),
              (std::vector<u32>{OP_RET, OP_MOV, OP_LOOP, OP_LT, OP_UNREF, OP_MADD, OP_MADD, OP_RET}));
    const sInstruction& loop = script->GetCode()[before + 2];
    EXPECT_EQ(loop.offA, before + 3);   // start: the comparison
    EXPECT_EQ(loop.extra, before + 3);  // condition: the comparison
    // With the loop at before + 2, the comparison is at before + 3, the increment at before + 6,
    // and the end at before + 7, the RET.
    EXPECT_EQ(loop.offB, before + 7);   // end: after the increment
}

TEST_F(ChainTest, GlobalsAndConstantsTakeScriptMemoryInOrder)
{
    // Globals are laid out 4 bytes apart in declaration order, and the const k takes a slot as
    // well: f 0, i 4, k 8, j 12, for 16 bytes in total.
    ASSERT_TRUE(Compile("float f = 1.5; int i = -3; const int k = 7; int j = k;\n")) << printed;
    const cNamespace& scope = script->GetNamespace();
    EXPECT_EQ(scope.FindVariable("f", false)->GetOffset(), 0u);
    EXPECT_EQ(scope.FindVariable("i", false)->GetOffset(), 4u);
    EXPECT_EQ(Global("i"), -3);
    EXPECT_EQ(Global("j"), 7);
    f32 value = 0;
    // The float is stored as raw bytes in script memory, so it is copied out instead of read
    // through a cast.
    std::memcpy(&value, script->GetVariable("f"), 4);
    EXPECT_EQ(value, 1.5f);
    EXPECT_EQ(script->GetMemory().used, 16u);
}

TEST(ChainMemoryTest, ExhaustedScriptMemoryIsAnError)
{
    struct sCase
    {
        u32 memory;
        const char* source;
        const char* printed;
    };
    const sCase cases[] = {
        {16, "int a; int b; int c; int d;\nint e;", "string( 2 ) error : 'e', out of memory\n"},
        {8, "int f() { return 1 + 2; }", "string( 1 ) error : '2', out of memory\n"},
        {2, "void f() { }", "string( 1 ) error : 'f', out of memory\n"},
        {10, "bool b; class A { int x; }\nA a;", "string( 2 ) error : 'a', out of memory\n"},
    };
    cScriptEnv env;
    for (const sCase& entry : cases) {
        testing::internal::CaptureStdout();
        cScript* script = static_cast<cScript*>(env.CreateScript("small", entry.memory, 64, 64));
        const bool compiled = script->CompileText(entry.source);
        const std::string printed = testing::internal::GetCapturedStdout();
        EXPECT_FALSE(compiled) << entry.source;
        EXPECT_NE(printed.find(entry.printed), std::string::npos) << printed;
        // A failed compile frees everything it took, leaving a fresh script with 0 bytes used.
        EXPECT_EQ(script->GetMemory().used, 0u) << entry.source;
        script->Release();
    }
}

TEST_F(ChainTest, AFailedCompileIsUndone)
{
    // The baseline the failed compile must restore: memory used, code size, operator count and the
    // names declared so far.
    ASSERT_TRUE(Compile("int one() { return 1; }\nnamespace kept { int k; }\n")) << printed;
    const u32 used = script->GetMemory().used;
    const size_t code = script->GetCode().size();
    const size_t operators = script->GetNamespace().GetOperators().size();

    EXPECT_FALSE(Compile("int g = 4;\n"
                         "namespace n { int h() { return 2; } class C { int x; int get() { return x; } } }\n"
                         "namespace kept { int added() { return 3; } }\n"
                         "int two() { int i; while (i) i += 1; return 2; }\n"));
    // The code generator fails on part of the source after earlier declarations have already been
    // processed, and all of them must be undone.
    EXPECT_EQ(printed, "cCodeGenerator::GenerateCode : unhandled node type 7\n");
    EXPECT_EQ(script->GetMemory().used, used);
    EXPECT_EQ(script->GetCode().size(), code);
    EXPECT_EQ(script->GetNamespace().GetOperators().size(), operators);
    EXPECT_EQ(script->FindVariable("two"), nullptr);
    EXPECT_EQ(script->GetVariable("g"), nullptr);
    EXPECT_EQ(script->GetNamespace().FindNamespace("n", false), nullptr);
    // Names added to the existing namespace kept are removed, while k from the earlier compile
    // stays.
    EXPECT_EQ(script->GetNamespace().FindNamespace("kept", false)->FindVariable("added", false), nullptr);
    EXPECT_NE(script->GetNamespace().FindNamespace("kept", false)->FindVariable("k", false), nullptr);
    EXPECT_EQ(ThrownMessage([&] { script->CallFunction("two"); }), "cScript::CallFunction : function 'two' not found");
    EXPECT_EQ(CallInt("one"), 1);

    // The names are free again.
    ASSERT_TRUE(Compile("int g = 4;\nint two() { return g + one(); }\nnamespace n { class C { int x; } }\n")) << printed;
    EXPECT_EQ(CallInt("two"), 5);
}

TEST_F(ChainTest, NoCompileWhileTheScriptRuns)
{
    cTypeDef* type = env.RegisterClass("Compiler", sizeof(sCompiler), nullptr, "object");
    env.RegisterClassMethod(type, "void", "Run", "", NativeMethod(&sCompiler::Run));
    sCompiler compiler(type);
    compiler.script = script;
    env.RegisterVariable("Compiler", "compiler", &compiler);
    // compiler.Run is called from inside run, so Compile is entered while the script is executing.
    ASSERT_TRUE(Compile("int run() { compiler.Run(); return 2; }")) << printed;
    const size_t code = script->GetCode().size();
    testing::internal::CaptureStdout();
    EXPECT_EQ(CallInt("run"), 2);
    printed = testing::internal::GetCapturedStdout();
    EXPECT_FALSE(compiler.compiled);
    // The nested compile is refused with this message and adds no code. run still finishes and
    // returns 2.
    EXPECT_EQ(printed, "cScript::Compile : the script is running, nothing compiled\n");
    EXPECT_EQ(script->GetCode().size(), code);
}

TEST_F(ChainTest, CompileBuildsANamespacedFunction)
{
    testing::internal::CaptureStdout();
    // The qualified name creates the namespaces ui and math around the function twice. Defining it
    // a second time is reported as a redefinition.
    EXPECT_TRUE(script->Compile("int", "ui::math::twice", "int a", "{ return a * 2; }"));
    EXPECT_FALSE(script->Compile("int", "ui::math::twice", "int a", "{ return a; }"));
    printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(printed, "string( 1 ) error : redefinition of 'twice'\n");
    EXPECT_EQ(CallInt("ui::math::twice", {s32(21)}), 42);
}

TEST_F(ChainTest, CallByNameRunsAndListsTheVariables)
{
    ASSERT_TRUE(Compile("int hits;\nfloat scale = 0.5;\n")) << printed;
    testing::internal::CaptureStdout();
    ASSERT_TRUE(script->Compile("void", "OnClick", "", "{ hits += 1; }"));
    script->CallFunction("OnClick");
    printed = testing::internal::GetCapturedStdout();
    // A call by name also prints every script variable after the call has run, including the
    // function itself, so hits already shows 1.
    EXPECT_EQ(printed, "+------------- Variables -------------+\n"
                       "function test::OnClick = 'OnClick'( 4 )\n"
                       "int test::hits = 1( 4 )\n"
                       "float test::scale = 0.5000( 4 )\n"
                       "+-------------------------------------+\n");
    // hits is a plain variable rather than a function, so FindVariable gives null and CallFunction
    // reports it as not found.
    EXPECT_EQ(script->FindVariable("hits"), nullptr);
    EXPECT_EQ(script->GetVariable("hostInt"), nullptr);
    EXPECT_EQ(ThrownMessage([&] { script->CallFunction("hits"); }), "cScript::CallFunction : function 'hits' not found");
}

} // namespace
