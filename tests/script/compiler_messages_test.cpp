/*
 * Checks the compiler's diagnostics. Each source in a table must compile or fail as stated and
 * print exactly the given text, and a failed compile must leave the script's memory use and code
 * size as they were. Each case runs on a freshly created script, so no case sees another's
 * definitions. Two further tests make a class contain itself through a field registered from the
 * host, and build classes too large for a 32-bit size or for the data stack; each must be refused
 * without using memory.
 */
#include <gtest/gtest.h>

#include "compiler_fixture.h"
#include "script_test_util.h"

using namespace compilertest;

namespace {

// A host class registered below with a native constructor; the table expects scripts to refuse
// objects of it and of classes derived from it.
struct sMade : cObject
{
    // The body is empty: it matters only that a constructor is registered for the class.
    void Construct() {}
};

// One table row: the script text, the whole expected standard output (empty when nothing is
// printed), and whether CompileText returns true.
struct sMessageCase
{
    const char* source;
    const char* printed;
    bool compiles;
};

class MessageTest : public CompilerFixture
{
protected:
    MessageTest()
    {
        // Unlike Counter, Made is registered with Construct as its native constructor and "object"
        // as its base.
        env.RegisterClass("Made", sizeof(sMade), NativeMethod(&sMade::Construct), "object");
    }
};

TEST_F(MessageTest, CompileMessagesAreExact)
{
    const sMessageCase cases[] = {
        {"int i; float f;\nvoid t() { i = f; }", "string( 2 ) error : '=' : no matching operator found\n", false},
        {"void t() { int a; int b;\na + b; }", "string( 2 ) warning : expression has no effect, ignoring\n", true},
        {"void t() { int a; -a; a; 5; }",
         "string( 1 ) warning : expression has no effect, ignoring\n"
         "string( 1 ) warning : expression has no effect, ignoring\n"
         "string( 1 ) warning : expression has no effect, ignoring\n",
         true},
        {"void t() { int a; int b;\nif (a = b) a = 1; }",
         "string( 2 ) warning : assignment within conditional expression\n"
         "cCodeGenerator::GenerateCode : unhandled node type 6\n",
         false},
        {"void t() {\nbreak; }", "string( 2 ) error : illegal 'break' outside the loop\n", false},
        {"void t() { continue; }", "string( 1 ) error : illegal 'continue' outside the loop\n", false},
        {"int f(int a, int b) { return a; }\nint t() { return f(1); }",
         "string( 2 ) error : function 'f' takes 2 arguments, not 1\n", false},
        {"int f(int a) { return a; }\nint t() { return f(1.0); }",
         "string( 2 ) error : function 'f' takes 'int' as 1 argument\n", false},
        {"void f(int& a) { }\nvoid t() { f(1); }", "string( 2 ) error : function 'f' takes 'int&' as 1 argument\n",
         false},
        {"void f(int& a) { }\nvoid t() { f(limit); }",
         "string( 2 ) error : function 'f' takes 'int&' as 1 argument\n", false},
        {"void t() { counter.Add(); }", "string( 1 ) error : method 'Add' takes 1 arguments, not 0\n", false},
        {"void t() { counter.Add(0.5); }", "string( 1 ) error : method 'Add' takes 'int' as 1 argument\n", false},
        {"void t() { counter.Nope(); }", "string( 1 ) error : 'Nope' isn't a member of 'Counter'\n", false},
        {"void t() { counter.nope = 1; }", "string( 1 ) error : 'nope' isn't a member of 'Counter'\n", false},
        {"void t() { counter.value(); }", "string( 1 ) error : 'Counter::value' not a function\n", false},
        {"void t() { hostInt(); }", "string( 1 ) error : 'hostInt' isn't a function\n", false},
        {"void t() { y = 1; }", "string( 1 ) error : undeclared identifier 'y'\n", false},
        {"void t() { y(); }", "string( 1 ) error : undeclared identifier 'y'\n", false},
        {"Foo v;", "string( 1 ) error : 'Foo' isn't a valid type\n", false},
        {"class A : int { }", "string( 1 ) error : invalid superclass 'int'\n", false},
        {"class A { int x;\nfloat x; }", "string( 2 ) error : 'A::x' has already been defined\n", false},
        {"class object { int x; }\nobject o;\nint f() { return o.size + o.x; }", "", true},
        {"class A { int x; int x() { return 1; } }", "string( 1 ) error : 'A::x' has already been defined\n", false},
        {"int g;\nint g;", "string( 2 ) error : redefinition of 'g'\n", false},
        {"void f() { }\nvoid f() { }", "string( 2 ) error : redefinition of 'f'\n", false},
        {"void f() { int a;\nint a; }", "string( 2 ) error : redefinition of local variable 'f::a'\n", false},
        {"void f();", "string( 1 ) error : function prototypes aren't supported yet\n", false},
        {"void f() { \"text\"; }", "string( 1 ) error : string constants aren't supported yet\n", false},
        // Script storage holds no text objects or function definitions; references do.
        {"string s;", "string( 1 ) error : 's' : 'string' variables aren't supported yet\n", false},
        {"void f() { string s; }", "string( 1 ) error : 's' : 'string' variables aren't supported yet\n", false},
        {"void f(string s) { }", "string( 1 ) error : 's' : 'string' variables aren't supported yet\n", false},
        {"class A { string s; }", "string( 1 ) error : 's' : 'string' variables aren't supported yet\n", false},
        {"function g;", "string( 1 ) error : 'g' : 'function' variables aren't supported yet\n", false},
        {"void f(const string& s) { }", "", true},
        {"int f() { return 4294967296; }", "string( 1 ) error : '4294967296' : integer constant too large\n", false},
        {"int g = 99999999999999999999;", "string( 1 ) error : '99999999999999999999' : integer constant too large\n",
         false},
        {"int g = -2147483648;\nint f() { return 4294967295 + g; }",
         "string( 2 ) error : '4294967295' : integer constant too large\n", false},
        {"int g = 3000000000;", "string( 1 ) error : '3000000000' : integer constant too large\n", false},
        {"int g = -2147483649;", "string( 1 ) error : '2147483649' : integer constant too large\n", false},
        {"void f() { int a = 1.5; }", "string( 1 ) error : initialization, can't convert from 'float' to 'int'\n",
         false},
        {"void f() { int& a = 1; }", "string( 1 ) error : initialization, variable expected\n", false},
        {"int a;\nint b = a;", "string( 2 ) error : initialization, constant expression expected\n", false},
        {"int a = 1.5;", "string( 1 ) error : initialization, can't convert from 'float' to 'int'\n", false},
        {"int f() { return; }", "string( 1 ) error : 'f' : function must return a value\n", false},
        {"void f() { return 1; }", "string( 1 ) error : 'f' : 'void' function returning a value\n", false},
        {"int f() { return 1.5; }", "string( 1 ) error : return, can't convert from 'float' to 'int'\n", false},
        {"void f() { 5 = hostInt; }", "string( 1 ) error : '=' : left operand must be l-value\n", false},
        {"void f() { hostInt + 1 = 2; }", "string( 1 ) error : '=' : left operand must be l-value\n", false},
        {"void f() { limit = 1; }", "string( 1 ) error : '=' : l-value specifies const object 'limit'\n", false},
        {"void f() { counter.size = 1; }", "string( 1 ) error : '=' : l-value specifies const object 'size'\n",
         false},
        {"const int k = 3;\nvoid f() { k += 1; }", "string( 2 ) error : '+=' : l-value specifies const object 'k'\n",
         false},
        {"void f(const int a) { a = 2; }", "string( 1 ) error : '=' : l-value specifies const object 'a'\n", false},
        {"void f() { for (;;) { } }", "string( 1 ) error : 'for' statement has no conditional expression\n", false},
        {"void f() { int a; a.x = 1; }", "string( 1 ) error : unexpected '.'\n", false},
        {"void f() { nope::x = 1; }", "string( 1 ) error : undeclared identifier 'nope'\n", false},
        {"namespace n { }\nvoid f() { n::x = 1; }", "string( 2 ) error : 'x' isn't a member of 'n'\n", false},
        {"Made m;", "string( 1 ) error : can't create an object of class 'Made' in a script\n", false},
        // Nor of a class whose host part has a constructor.
        {"class W : Made { int z; }\nW w;", "string( 2 ) error : can't create an object of class 'W' in a script\n",
         false},
        {"class W : Made { }\nclass V : W { }\nvoid f() { V v; }",
         "string( 3 ) error : can't create an object of class 'V' in a script\n", false},
        {"class W : Made { }\nclass Box { bool b; W w; }",
         "string( 2 ) error : can't create an object of class 'W' in a script\n", false},
        // A host part begins the object: one host base, the first.
        {"class C { int y; }\nclass A : C, Counter { }",
         "string( 2 ) error : class 'A' : host class 'Counter' must begin the object\n", false},
        {"class A : Counter, Made { }", "string( 1 ) error : class 'A' : host class 'Made' must begin the object\n",
         false},
        {"class H : Counter { }\nclass C { int y; }\nclass A : C, H { }",
         "string( 3 ) error : class 'A' : host class 'Counter' must begin the object\n", false},
        // Objects aren't return values.
        {"class Big { int a; }\nBig make() { Big v; return v; }",
         "string( 2 ) error : 'make' : 'Big' return values aren't supported yet\n", false},
        {"class Big { int a; Big& self() { return self(); } }",
         "string( 1 ) error : 'self' : 'Big&' return values aren't supported yet\n", false},
        // const holds through references and objects.
        {"int a;\nvoid f() { const int& r = a;\nr = 7; }",
         "string( 3 ) error : '=' : l-value specifies const object 'r'\n", false},
        {"int a;\nvoid g(int& p) { }\nvoid f() { const int& r = a; g(r); }",
         "string( 3 ) error : function 'g' takes 'int&' as 1 argument\n", false},
        {"int a;\nvoid f() { const int& r = a; int& s = r; s = 7; }",
         "string( 2 ) error : initialization, can't convert from 'const int' to 'int&'\n", false},
        {"int g;\nconst int& cg = g;\nvoid f() { cg = 9; }",
         "string( 3 ) error : '=' : l-value specifies const object 'cg'\n", false},
        {"int& s = limit;", "string( 1 ) error : initialization, can't convert from 'const int' to 'int&'\n", false},
        {"class A { int x; }\nvoid f(const A& p) { p.x = 1; }",
         "string( 2 ) error : '=' : l-value specifies const object 'x'\n", false},
        {"class A { int x; }\nA ga;\nconst A& cga = ga;\nvoid f() { cga.x += 1; }",
         "string( 4 ) error : '+=' : l-value specifies const object 'x'\n", false},
        {"class A { int x; }\nvoid g(int& p) { }\nvoid f(const A& p) { g(p.x); }",
         "string( 3 ) error : function 'g' takes 'int&' as 1 argument\n", false},
        // An object can't hold itself, neither directly nor through a base.
        {"class A { int x; A a; }\nA g;\nint f() { int x; A a; return x; }",
         "string( 1 ) error : 'A::a' : class 'A' can't contain an object of itself\n", false},
        {"class A { }\nclass B : A { int x;\nB b; }", "string( 3 ) error : 'B::b' : class 'B' can't contain an object of itself\n",
         false},
        // A bool value is a condition: if, while and do then meet the generator.
        {"bool yes() { return 1 < 2; }\nvoid f() { int i; if (yes()) i = 1; }",
         "cCodeGenerator::GenerateCode : unhandled node type 6\n", false},
        {"void f(bool b) { while (b || !b) { } }", "cCodeGenerator::GenerateCode : unhandled node type 7\n", false},
        {"bool g = true;\nvoid f() { int i; do i += 1; while (g); }",
         "cCodeGenerator::GenerateCode : unhandled node type 8\n", false},
        {"void f(bool b) { int i; for (; b && i; ) { } }", "string( 1 ) error : '&&' : no matching operator found\n",
         false},
        {"class B { int x; }\nclass A : B,\nB { }", "string( 3 ) error : class 'A' : 'B' is already a base class\n",
         false},
        {"float f() { return 400000000000000000000000000000000000000.0; }",
         "string( 1 ) error : '400000000000000000000000000000000000000.0' : floating-point constant too large\n", false},
        {"float g = -400000000000000000000000000000000000000;",
         "string( 1 ) error : '400000000000000000000000000000000000000' : floating-point constant too large\n", false},
        {"float g = 340000000000000000000000000000000000000.0;\nfloat f() { return -340000000000000000000000000000000000000.0; }",
         "", true},
        // Script methods have no const; a host method that isn't const needs an object that isn't.
        {"void f(const Counter& c) { c.Add(1); }",
         "string( 1 ) error : method 'Add' isn't const, it can't be called on const object 'c'\n", false},
        {"void f() { const Counter& c = counter; c.Add(1); }",
         "string( 1 ) error : method 'Add' isn't const, it can't be called on const object 'c'\n", false},
        {"int f(const Counter& c) { int n; c.GetTypeSize(n); return c.Get() + n; }", "", true},
        {"class A : Counter { int k; void up() { k += 1; } }\nvoid f(const A& a) { a.up(); }", "", true},
        {"void f(function& g) { g(); }", "string( 1 ) error : 'g' : calls through a 'function&' aren't supported\n",
         false},
        {"void f() { int i; while (i) i += 1; }", "cCodeGenerator::GenerateCode : unhandled node type 7\n", false},
        {"void f() { int i; do i += 1; while (i); }", "cCodeGenerator::GenerateCode : unhandled node type 8\n",
         false},
        {"void f() { for (int i = 0; i < 2; i += 1) break; }",
         "cCodeGenerator::GenerateCode : unhandled node type 10\n", false},
        {"class A { int get() { return 1; } }\nvoid f() { get(); }", "string( 2 ) error : undeclared identifier 'get'\n",
         false},
        // Sorted by line; the checker's fault (named after the parsed "memory") is said once.
        {"void f() { y = 1; }\nvoid g() { const int a; }",
         "memory( 2 ) error : const object 'a' must be initialized\n", false},
        {"void f() {\n\nz = 1; }\nvoid g() { y = 2; }\nint g;",
         "string( 3 ) error : undeclared identifier 'z'\n"
         "string( 4 ) error : undeclared identifier 'y'\n"
         "string( 5 ) error : redefinition of 'g'\n",
         false},
    };
    for (const sMessageCase& entry : cases) {
        // Memory use and code size are taken before compiling so that a refused compile can be
        // shown to keep nothing it allocated.
        const u32 used = script->GetMemory().used;
        const size_t code = script->GetCode().size();
        // The source follows each check in the failure output, so a broken row can be told apart
        // from the others.
        EXPECT_EQ(Compile(entry.source), entry.compiles) << entry.source;
        // The whole capture is compared, so a message that changes its wording, order or count
        // fails the row.
        EXPECT_EQ(printed, entry.printed) << entry.source;
        // Only failures are checked for rollback; a case that compiles may add globals and code.
        if (!entry.compiles) {
            EXPECT_EQ(script->GetMemory().used, used) << entry.source;
            EXPECT_EQ(script->GetCode().size(), code) << entry.source;
        }
        // Every case starts from an empty script again.
        script->Release();
        // Creates the replacement script with the fixture's default sizes; what CreateScript
        // prints is dropped.
        testing::internal::CaptureStdout();
        script = static_cast<cScript*>(env.CreateScript("test", 256, 256, 64));
        testing::internal::GetCapturedStdout();
    }
}

// A class made to hold itself by a registered field (at offset 0, the only
// place where the field fits) is refused wherever its objects would be.
TEST_F(MessageTest, ClassesThatHoldThemselvesThroughRegisteredFields)
{
    // A holds an int and B holds an A; both are valid when first compiled.
    ASSERT_TRUE(Compile("class A { int x; }\nclass B { A a; }\n")) << printed;
    // A is looked up in the script's namespace, where the compile above put it.
    cTypeDef* a = script->GetNamespace().FindType("A", false);
    ASSERT_NE(a, nullptr);
    // A field of type A at offset 0 inside A makes A contain itself. The class itself already
    // compiled, so it is refused only where its objects are placed later.
    ASSERT_TRUE(script->RegisterClassField(a, "A", "loop", 0));
    // This is the memory use after the setup; none of the refused sources below may add to it.
    const u32 used = script->GetMemory().used;
    // A global A, a global B holding an A, a local B and a global of a class derived from A all
    // need an A object, so each must fail.
    for (const char* source : {"A g;", "B g;", "void f() { B local; }", "class C : A { }\nC g;"}) {
        EXPECT_FALSE(Compile(source)) << source;
        // Only this phrase of the message is matched, not its whole text.
        EXPECT_NE(printed.find("contains an object of itself"), std::string::npos) << printed;
        EXPECT_EQ(script->GetMemory().used, used) << source;
    }
}

// Class sizes can't wrap around, and a local object must fit in the data stack.
TEST_F(MessageTest, ObjectsLargerThanTheirStorageAreRefused)
{
    // Each script object part starts with an 8-byte head (Box with two ints is 16 bytes), so C0
    // takes 8 + 8 = 16 and each later class takes 8 plus twice the one before: Ci = 24 * 2^i - 8.
    // C27 needs 3221225464 bytes, which still fits in 32 bits, while C28 needs 6442450936, past
    // 4294967295, so C28 is the first class named too large.
    std::string source = "class C0 { int a; int b; }\n";
    for (int i = 1; i < 32; ++i)
        source += "class C" + std::to_string(i) + " { C" + std::to_string(i - 1) + " a; C" + std::to_string(i - 1) +
                  " b; }\n";
    EXPECT_FALSE(Compile(source));
    EXPECT_NE(printed.find("error : class 'C28' is too large"), std::string::npos) << printed;
    // Big takes 8 + 8 * 4 = 40 bytes and Huge takes 8 + 8 * 40 = 328, which is more than the
    // fixture's 256-byte data stack, so declaring the local h is reported as out of memory.
    EXPECT_FALSE(Compile("class Big { int a; int b; int c; int d; int e; int f; int g; int h; }\n"
                         "class Huge { Big a; Big b; Big c; Big d; Big e; Big f; Big g; Big h; }\n"
                         "int f() { int x; Huge h; return x; }"));
    // This message is the whole output, so both class definitions in that source were accepted and
    // only the local was refused.
    EXPECT_EQ(printed, "string( 3 ) error : 'h', out of memory\n");

    // An object that fills the data stack exactly fits.
    std::string fields;
    // 62 ints after the 8-byte head make 8 + 248 = 256 bytes, exactly the 256-byte data stack, so
    // the local fits with no byte to spare.
    for (int i = 0; i < 62; ++i)
        fields += "int f" + std::to_string(i) + "; ";
    // f61 is the last field, so the write and the read touch the final four bytes of the frame;
    // full.size reads the whole 256.
    ASSERT_TRUE(Compile("class Full { " + fields + "}\nint f() { Full full; full.f61 = 3; return full.f61 + full.size; }"))
        << printed;
    EXPECT_EQ(CallInt("f"), 3 + 256);
}

} // namespace
