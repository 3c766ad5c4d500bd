/*
 * Compiles scripts and calls their functions from the host, then compares the results with values
 * worked out in C++, with host variables after the run, or with the interpreter's stack tops. The
 * cases cover arithmetic, temporaries, loops and recursion, references, bool conditions, host
 * classes and native methods, object layout with several bases, calls through function variables,
 * integer constants, runtime errors and an instruction budget. Each Compile adds to the same
 * script, so functions compiled earlier in a test stay callable from later source. DeepRunTest
 * gives larger stacks for recursion and big local objects.
 */
#include <gtest/gtest.h>

#include "compiler_fixture.h"
#include "script/script_test_hooks.h"
#include "script_test_util.h"

using namespace compilertest;

namespace {

using RunTest = CompilerFixture;

// Room for deep recursion.
class DeepRunTest : public CompilerFixture
{
protected:
    // 1024 bytes of memory, 4096 bytes of data stack and 2048 bytes of control stack, against the
    // defaults of 256, 256 and 64.
    DeepRunTest() : CompilerFixture(1024, 4096, 2048) {}
};

TEST_F(RunTest, ArithmeticAndFunctions)
{
    ASSERT_TRUE(Compile("int add(int a, int b) { return a + b; }\n"
                        "int mix(int a, int b) { return (a - b) * 3 / 2 + -a; }\n"
                        "int bits(int a) { return a & 12 | 1 ^ 16; }\n"
                        "float half(float f) { return f / 2.0 - 0.25; }\n"
                        "bool less(int a, int b) { return a < b; }\n"
                        "bool none(float f) { return !f; }\n"))
        << printed;
    // Worked example: mix(9, 2) is 7 * 3 = 21, divided by 2 gives 10, minus 9 gives 1; mix(-9, 2)
    // is -33 / 2 = -16, plus 9. Division truncates toward zero as in C++. bits(14) gives 29, and
    // half(5) gives 2.5 - 0.25 = 2.25.
    EXPECT_EQ(CallInt("add", {s32(3), s32(4)}), 7);
    EXPECT_EQ(CallInt("mix", {s32(9), s32(2)}), (9 - 2) * 3 / 2 - 9);
    EXPECT_EQ(CallInt("mix", {s32(-9), s32(2)}), (-9 - 2) * 3 / 2 + 9);
    EXPECT_EQ(CallInt("bits", {s32(14)}), ((14 & 12) | 1) ^ 16);
    EXPECT_EQ(Call("half", {5.0f}).floatValue, 2.25f);
    EXPECT_TRUE(Call("less", {s32(-1), s32(1)}).boolValue);
    EXPECT_FALSE(Call("less", {s32(1), s32(1)}).boolValue);
    // Applied to a float, ! is true for 0.0 and false for 0.5.
    EXPECT_TRUE(Call("none", {0.0f}).boolValue);
    EXPECT_FALSE(Call("none", {0.5f}).boolValue);
}

// Results of operators and calls survive the siblings evaluated after them.
TEST_F(RunTest, NestedResultsUseTemporaries)
{
    // sum adds two call results, so the first result must outlast the second call; nested keeps
    // three sums alive at once.
    ASSERT_TRUE(Compile("int sq(int x) { return x * x; }\n"
                        "int sum() { return sq(2) + sq(3); }\n"
                        "int nested(int a, int b, int c, int d, int e, int f) { return (a + b) * ((c + d) * (e + f)); }\n"
                        "int twice(int x) { return sq(sq(x) + 1) - sq(x); }\n"
                        "int add3(int a, int b, int c) { return a * 100 + b * 10 + c; }\n"
                        "int args(int x) { return add3(x + 1, sq(x), x * 2); }\n"))
        << printed;
    // sq(2) + sq(3) = 4 + 9; nested(1..6) is 3 * (7 * 11) = 231; twice(2) is sq(5) - sq(2) = 21;
    // args(3) is add3(4, 9, 6).
    EXPECT_EQ(CallInt("sum"), 13);
    EXPECT_EQ(CallInt("nested", {s32(1), s32(2), s32(3), s32(4), s32(5), s32(6)}), 231);
    EXPECT_EQ(CallInt("twice", {s32(2)}), 25 - 4);
    EXPECT_EQ(CallInt("args", {s32(3)}), 400 + 90 + 6);
    // After the calls every frame and temporary has been popped, leaving the data stack empty.
    EXPECT_EQ(script->GetInterpreter().GetDataTop(), 0u);
}

// Temporaries of one statement are free again for the next: a long
// function runs on the GUI's 256-byte data stack.
TEST_F(RunTest, TemporariesAreReusedStatementByStatement)
{
    std::string body;
    // Each line needs a temporary for a product. If temporaries were not freed statement by
    // statement, 70 of them at 4 bytes each would already pass 256 bytes.
    for (int i = 0; i < 70; ++i)
        body += "  x = (a * b) + (c * d);\n";
    ASSERT_TRUE(Compile("int many(int a, int b, int c, int d) {\n  int x;\n" + body + "  return x;\n}\n"
                        "int deep(int a, int b, int c, int d) { return ((a * b) + (c * d)) * ((a * b) - (c * d)); }\n"))
        << printed;
    // 2 * 3 + 4 * 5 = 26, and deep is (6 + 20) * (6 - 20) = 26 * -14.
    EXPECT_EQ(CallInt("many", {s32(2), s32(3), s32(4), s32(5)}), 26);
    EXPECT_EQ(CallInt("deep", {s32(2), s32(3), s32(4), s32(5)}), 26 * -14);
    const cFuncDef* many = script->FindVariable("many");
    const cFuncDef* deep = script->FindVariable("deep");
    ASSERT_NE(many, nullptr);
    ASSERT_NE(deep, nullptr);
    // Five ints and one temporary; four ints and two nested temporaries.
    EXPECT_LE(many->GetFrameBytes(), 5 * 4 + 4 + 7u);
    EXPECT_LE(deep->GetFrameBytes(), 4 * 4 + 8 + 7u);
}

TEST_F(RunTest, FunctionsMustBeDefinedBeforeTheyAreCalled)
{
    // Functions are known from their definition on: no prototypes.
    EXPECT_FALSE(Compile("int f() { return g(); }\nint g() { return 1; }\n"));
    // g is used before its definition in the same source, so it is reported as undeclared.
    EXPECT_EQ(printed, "string( 1 ) error : undeclared identifier 'g'\n");
}

TEST_F(DeepRunTest, RecursionAndLoops)
{
    // fib uses a for loop that sets n to 0 as a one-time if; firstAbove returns from inside two
    // loops; floats steps f down by 0.5 and stops when f is exactly 0.
    ASSERT_TRUE(Compile("int fact(int n) {\n"
                        "  int r = 1;\n"
                        "  for (int i = 2; i <= n; i += 1) r *= i;\n"
                        "  return r;\n"
                        "}\n"
                        "int fib(int n) { int r = n; for (; n > 1; n = 0) { r = fib(n - 1) + fib(n - 2); } return r; }\n"
                        "int seven() { return 7; }\n"
                        "int loopCall() { int s = 0; for (int i = 0; i < 2; i += 1) s += seven(); return s; }\n"
                        "int firstAbove(int limit) { for (int i = 0; i < 100; i += 1) { for (int j = 0; j < 100; j += 1) {\n"
                        "  return i * 1000 + limit; } } return -1; }\n"
                        "int countdown(int n) { int steps = 0; for (; n; n -= 1) steps += 1; return steps; }\n"
                        "int floats(float f) { int steps = 0; for (; f; f -= 0.5) steps += 1; return steps; }\n"))
        << printed;
    // fact(0) never enters the loop and returns r's initial 1. floats(2.0) counts 2.0, 1.5, 1.0
    // and 0.5 before f reaches 0, so it returns 4.
    EXPECT_EQ(CallInt("fact", {s32(5)}), 120);
    EXPECT_EQ(CallInt("fact", {s32(0)}), 1);
    EXPECT_EQ(CallInt("fib", {s32(10)}), 55);
    EXPECT_EQ(CallInt("loopCall"), 14);
    // The return fires at i = 0, giving 0 * 1000 + 5.
    EXPECT_EQ(CallInt("firstAbove", {s32(5)}), 5);
    EXPECT_EQ(CallInt("countdown", {s32(6)}), 6);
    EXPECT_EQ(CallInt("floats", {2.0f}), 4);
    // Returning from inside nested loops and from recursion leaves nothing on the control stack.
    EXPECT_EQ(script->GetInterpreter().GetControlTop(), 0u);
}

TEST_F(RunTest, LocalsStartAtZeroAndInitialisersRunEachCall)
{
    ASSERT_TRUE(Compile("int g;\n"
                        "int f(int a) { int x; int y = a * 2; x += 1; y += x; g += y; return y; }\n"))
        << printed;
    // f(3): x starts at 0 and becomes 1, y goes from 6 to 7, so both calls return 7, because
    // locals are zeroed and initialised again on every call. The global g keeps the running sum: 7
    // + 7 = 14.
    EXPECT_EQ(CallInt("f", {s32(3)}), 7);
    EXPECT_EQ(CallInt("f", {s32(3)}), 7);
    EXPECT_EQ(Global("g"), 14);
}

TEST_F(RunTest, BareReturnAndReferenceParameters)
{
    ASSERT_TRUE(Compile("int g = 41;\n"
                        "void bump(int& r) { r += 1; return; }\n"
                        "void pass(int& r) { bump(r); }\n"
                        "int run() { bump(g); int local = 5; pass(local); return local; }\n"
                        "void early(int& r) { for (int i = 0; i < 10; i += 1) { r += 1; return; } }\n"))
        << printed;
    // run bumps g from 41 to 42, and bumps local from 5 to 6 through pass, which hands its own
    // reference on to bump.
    EXPECT_EQ(CallInt("run"), 6);
    EXPECT_EQ(Global("g"), 42);
    hostInt = 41;
    // This source goes into the same script, so pass and early from the compile above are called
    // with a host variable: 41 + 1 + 1 = 43, since early returns after one step of its loop.
    ASSERT_TRUE(Compile("void host() { pass(hostInt); early(hostInt); }\n")) << printed;
    Call("host");
    EXPECT_EQ(hostInt, 43);
}

TEST_F(RunTest, LocalReferencesNameTheirVariable)
{
    // r names g, so the 5 and the += 2 both land in g and f returns 7.
    ASSERT_TRUE(Compile("int g;\nint f() { int& r = g; r = 5; r += 2; return g; }\n")) << printed;
    EXPECT_EQ(CallInt("f"), 7);
}

// The C++ model of the script classes below: each base and object field
// has its own place; a reference names one of them.
namespace model {

struct B { int pad = 0; };
struct C { int y = 0; };
struct E : C { int e = 0; };
struct P { int u = 0; int v = 0; };
struct D { int w = 0; P p; };
// The bases come in the script's order, B, E, then D. A's methods repeat the script methods body
// for body, so running them gives the results the script must match.
struct A : B, E, D
{
    // set gives each field a distinct value derived from n, and sum weights the fields by 1, 3, 7,
    // 13, 29 and 53, so a write to the wrong field changes the total.
    void set(int n) { pad = n; y = n + 1; e = n + 2; w = n + 3; p.u = n + 4; p.v = n + 5; }
    int sum() const { return pad + y * 3 + e * 7 + w * 13 + p.u * 29 + p.v * 53; }
    int bump(int& x) { x += 1; return x; }
    int name() { int& q = y; q = 50; return q + pad; }
    int scope() { int& q = C::y; q += 7; return q; }
    int later() { int& q = w; q = 60; return q; }
    int object() { P& r = p; r.v = 70; return r.u; }
    int inner() { int& q = p.u; q = 80; return q; }
    int chain() { P& r = p; int& q = r.v; q = 90; return q + r.u; }
    int pass() { int& q = e; return bump(q) + bump(C::y); }
};

} // namespace model

// References bound to fields of every base, to object fields and to their
// fields, inside methods and outside, read and write the field they name.
TEST_F(DeepRunTest, ReferencesReachTheFieldTheyAreBoundTo)
{
    // Each free function builds an A, sets it from n, runs the method of the same name and returns
    // r * 10000 + sum. For name with n = 1, the fields are 1 to 6 and y is then set to 50, so r =
    // 50 + 1 = 51 and sum = 1 + 150 + 21 + 52 + 145 + 318 = 687, giving 510687.
    ASSERT_TRUE(Compile(
        "class B { int pad; }\n"
        "class C { int y; }\n"
        "class E : C { int e; }\n"
        "class P { int u; int v; }\n"
        "class D { int w; P p; }\n"
        "class A : B, E, D {\n"
        "  void set(int n) { pad = n; y = n + 1; e = n + 2; w = n + 3; p.u = n + 4; p.v = n + 5; }\n"
        "  int sum() { return pad + y * 3 + e * 7 + w * 13 + p.u * 29 + p.v * 53; }\n"
        "  int bump(int& x) { x += 1; return x; }\n"
        "  int name() { int& q = y; q = 50; return q + pad; }\n"
        "  int scope() { int& q = C::y; q += 7; return q; }\n"
        "  int later() { int& q = w; q = 60; return q; }\n"
        "  int object() { P& r = p; r.v = 70; return r.u; }\n"
        "  int inner() { int& q = p.u; q = 80; return q; }\n"
        "  int chain() { P& r = p; int& q = r.v; q = 90; return q + r.u; }\n"
        "  int pass() { int& q = e; return bump(q) + bump(C::y); }\n"
        "}\n"
        "A g;\n"
        "int name() { A a; a.set(1); int r = a.name(); return r * 10000 + a.sum(); }\n"
        "int scope() { A a; a.set(2); int r = a.scope(); return r * 10000 + a.sum(); }\n"
        "int later() { A a; a.set(3); int r = a.later(); return r * 10000 + a.sum(); }\n"
        "int object() { A a; a.set(4); int r = a.object(); return r * 10000 + a.sum(); }\n"
        "int inner() { A a; a.set(5); int r = a.inner(); return r * 10000 + a.sum(); }\n"
        "int chain() { A a; a.set(6); int r = a.chain(); return r * 10000 + a.sum(); }\n"
        "int pass() { A a; a.set(7); int r = a.pass(); return r * 10000 + a.sum(); }\n"
        "int outside() { A a; a.set(8); int& q = a.y; q = 11; P& s = a.p; s.u = 12; int& r = s.v; r = 13;\n"
        "  int& t = a.w; t += 1; return a.sum(); }\n"
        "int global() { g.set(9); int& q = g.e; q = 14; int& r = g.p.v; r += 2; return g.sum(); }\n"))
        << printed;
    using model::A;
    // Runs the same steps on the C++ model to give the value the script must return.
    auto method = [](int n, int (A::*run)()) {
        A a;
        a.set(n);
        const int r = (a.*run)();
        return r * 10000 + a.sum();
    };
    // outside and global take their references from outside the class, from a local and from the
    // global g, so they get their own lambdas.
    const std::pair<const char*, int> cases[] = {
        {"name", method(1, &A::name)},
        {"scope", method(2, &A::scope)},
        {"later", method(3, &A::later)},
        {"object", method(4, &A::object)},
        {"inner", method(5, &A::inner)},
        {"chain", method(6, &A::chain)},
        {"pass", method(7, &A::pass)},
        {"outside", [] { A a; a.set(8); int& q = a.y; q = 11; model::P& s = a.p; s.u = 12; int& r = s.v; r = 13;
                         int& t = a.w; t += 1; return a.sum(); }()},
        {"global", [] { A g; g.set(9); int& q = g.e; q = 14; int& r = g.p.v; r += 2; return g.sum(); }()},
    };
    // Each script function is called with no arguments and compared under its name.
    for (const auto& [name, expected] : cases)
        EXPECT_EQ(CallInt(name), expected) << name;
}

// A host object whose bool field turns over after a number of ticks.
struct sSwitch : cObject
{
    using cObject::cObject;

    bool on = false;
    s32 left = 0;

    // Counts left down on each Tick and flips on once left reaches 0 or below; after that, every
    // further Tick flips it again.
    void Tick()
    {
        if (--left <= 0)
            on = !on;
    }
    bool On() const { return on; }
};

// A bool value of any kind is a condition and an operand of !, && and ||.
TEST_F(RunTest, BoolValuesAreConditions)
{
    // Switch is registered after the fixture created its script, and the compile below still sees
    // it.
    cTypeDef* type = env.RegisterClass("Switch", sizeof(sSwitch), nullptr, "object");
    sSwitch probe;
    // The offset of on within sSwitch, measured on a probe the way ValueOffset does it for
    // Counter.
    env.RegisterClassField(type, "bool", "on",
                           static_cast<u32>(reinterpret_cast<u8*>(&probe.on) - reinterpret_cast<u8*>(&probe)));
    env.RegisterClassMethod(type, "void", "Tick", "", NativeMethod(&sSwitch::Tick));
    env.RegisterClassMethod(type, "bool", "On", "", NativeMethod(&sSwitch::On));
    sSwitch lamp(type);
    bool ready = false;
    env.RegisterVariable("Switch", "lamp", &lamp);
    env.RegisterVariable("bool", "ready", &ready);
    // for (; c; ) { return 1; } acts as an if: it returns 1 when c is true and otherwise falls
    // through to return 2.
    ASSERT_TRUE(Compile("bool yes() { return 1 < 2; }\n"
                        "bool flag = true;\n"
                        "int call() { for (; yes(); ) { return 1; } return 2; }\n"
                        "int global() { for (; flag; ) { return 1; } return 2; }\n"
                        "int host() { for (; ready; ) { return 1; } return 2; }\n"
                        "int argument(bool b) { for (; b; ) { return 1; } return 2; }\n"
                        "int field() { int n; for (; lamp.on; lamp.Tick()) n += 1; return n; }\n"
                        "int method() { int n; for (; lamp.On(); lamp.Tick()) n += 1; return n; }\n"
                        "int negated() { int n; for (; !lamp.on; lamp.Tick()) n += 1; return n; }\n"
                        "bool both(bool a, bool b) { return a && b; }\n"
                        "bool either(bool a, bool b) { return a || b; }\n"
                        "bool neither(bool a, bool b) { return !a && !b; }\n"
                        "int mixed(bool a, int i) { for (; a && yes() || !ready && i > 2; ) { return 1; } return 0; }\n"))
        << printed;
    EXPECT_EQ(CallInt("call"), 1);
    EXPECT_EQ(CallInt("global"), 1);
    // ready starts false, so host returns 2 until ready is set.
    EXPECT_EQ(CallInt("host"), 2);
    ready = true;
    EXPECT_EQ(CallInt("host"), 1);
    EXPECT_EQ(CallInt("argument", {true}), 1);
    EXPECT_EQ(CallInt("argument", {false}), 2);
    // field starts with on true and left 4. The ticks take left to 3, 2, 1 and 0, flipping on at
    // the fourth, so the body runs 4 times.
    lamp.on = true;
    lamp.left = 4;
    EXPECT_EQ(CallInt("field"), 4);
    // method runs the same way through On() and stops after 3 runs, leaving on false. negated then
    // starts from that: left 2 gives 2 runs and turns on back to true.
    lamp.on = true;
    lamp.left = 3;
    EXPECT_EQ(CallInt("method"), 3);
    lamp.left = 2;
    EXPECT_EQ(CallInt("negated"), 2);
    EXPECT_TRUE(lamp.on);
    for (const bool a : {false, true}) {
        for (const bool b : {false, true}) {
            EXPECT_EQ(Call("both", {a, b}).boolValue, a && b) << a << b;
            EXPECT_EQ(Call("either", {a, b}).boolValue, a || b) << a << b;
            EXPECT_EQ(Call("neither", {a, b}).boolValue, !a && !b) << a << b;
            ready = b;
            // mixed is tried with i on both sides of 2, with ready following b, and checked
            // against the same expression in C++.
            for (const s32 i : {2, 3})
                EXPECT_EQ(CallInt("mixed", {a, i}), (a && true) || (!ready && i > 2) ? 1 : 0) << a << b << i;
        }
    }
}

TEST_F(RunTest, HostVariablesClassesAndNativeMethods)
{
    counter.value = 3;
    hostInt = 2;
    ASSERT_TRUE(Compile("int run() {\n"
                        "  counter.Add(hostInt * 2);\n"
                        "  counter.value += 1;\n"
                        "  hostInt = counter.Get() + limit;\n"
                        "  return counter.Get();\n"
                        "}\n"
                        "bool above(int n) { return counter.Above(n); }\n"
                        "float scaled() { return counter.Scaled(0.5); }\n"
                        "int size() { int s; counter.GetTypeSize(s); return s; }\n"))
        << printed;
    // run: 3 + 2 * 2 = 7, then + 1 gives 8; hostInt becomes 8 + limit 10 = 18. The script reaches
    // value both through Add and as the registered field.
    EXPECT_EQ(CallInt("run"), 8);
    EXPECT_EQ(counter.value, 8);
    EXPECT_EQ(hostInt, 18);
    // above(n) is value > n with value 8, so it is true for 7 and false for 8; scaled is 0.5 * 8.
    EXPECT_TRUE(Call("above", {s32(7)}).boolValue);
    EXPECT_FALSE(Call("above", {s32(8)}).boolValue);
    EXPECT_EQ(Call("scaled").floatValue, 4.0f);
    // Called through counter, GetTypeSize gives the host class's C++ size.
    EXPECT_EQ(CallInt("size"), static_cast<s32>(sizeof(sCounter)));
}

// Frames pack their values: after a bool, an int or a host object sits at an
// odd address, yet natives get it through a properly aligned reference.
TEST_F(RunTest, NativesReachPackedLocals)
{
    ASSERT_TRUE(Compile("int object() { bool b; Counter c; c.Add(2); c.Add(3); return c.Get(); }\n"
                        "int reference() { bool b; int s; counter.GetTypeSize(s); return s; }\n"))
        << printed;
    // object builds a host Counter as a local and adds 2 and 3 to it; reference passes a local int
    // that follows a bool to GetTypeSize as a reference.
    EXPECT_EQ(CallInt("object"), 5);
    EXPECT_EQ(CallInt("reference"), static_cast<s32>(sizeof(sCounter)));
}

TEST_F(RunTest, ScriptClassesWithMethods)
{
    // Box's methods use width and height before the class declares them, and grown calls other
    // methods on the same object.
    ASSERT_TRUE(Compile("class Box {\n"
                        "  int get() { return width * height; }\n"
                        "  void grow(int by) { width += by; height += by; }\n"
                        "  int grown(int by) { grow(by); return get(); }\n"
                        "  int width;\n"
                        "  int height;\n"
                        "}\n"
                        "Box box;\n"
                        "int run() { box.width = 2; box.height = 3; return box.grown(1) + box.get(); }\n"
                        "int typeSize() { int s; box.GetTypeSize(s); return s + box.size; }\n"))
        << printed;
    // run: 2 * 3, then grown(1) makes it 3 * 4 = 12, plus get() = 12 again, which gives 24.
    EXPECT_EQ(CallInt("run"), 24);
    cTypeDef* box = script->GetNamespace().FindType("Box", false);
    ASSERT_NE(box, nullptr);
    // 16 = 8 bytes of head + 2 ints of 4 bytes.
    EXPECT_EQ(box->GetSize(), 16u);
    // The header of a script object: its type and its size.
    EXPECT_EQ(CallInt("typeSize"), 32);
    // The first four bytes of the global box hold its type's handle.
    EXPECT_EQ(static_cast<u32>(Global("box")), box->GetHandle());
}

TEST_F(RunTest, InheritanceFromScriptAndHostClasses)
{
    // h is an H: a Counter with a script field after the host part.
    ASSERT_TRUE(Compile("class B { int b; int getB() { return b; } }\n"
                        "class D : B { int d; int sum() { return getB() + d; } }\n"
                        "D obj;\n"
                        "class H : Counter { int extra; }\n"
                        "H h;\n"
                        "int run() { obj.b = 4; obj.d = 5; h.Add(3); h.extra = 2;\n"
                        "  return obj.sum() * 10 + h.Get() + h.extra; }\n"
                        "int local() { D x; x.b = 1; x.d = 2; return x.sum(); }\n"))
        << printed;
    // obj.sum() = 4 + 5 = 9, times 10 is 90, plus h.Get() 3 and h.extra 2, which gives 95.
    EXPECT_EQ(CallInt("run"), 95);
    EXPECT_EQ(CallInt("local"), 3);
}

// Every base has its own place in the object, after the bases before it:
// fields and methods of each base, also of a base's base, reach its part,
// and the head of every part names the whole object.
TEST_F(RunTest, EveryBaseHasItsOwnPlace)
{
    // A lays out B's part, then C's part, then z. E puts its own C part before a whole A, so E
    // holds two C parts.
    ASSERT_TRUE(Compile("class B { int x; void setx(int v) { x = v; } int getx() { return x; } }\n"
                        "class C { int y; void sety(int v) { y = v; } int gety() { return y; }\n"
                        "  int headSize() { return size; } }\n"
                        "class A : B, C { int z; int all() { return getx() * 100 + gety() * 10 + z; } }\n"
                        "class E : C, A { }\n"
                        "class Holder { bool flag; A a; }\n"
                        "A g;\n"
                        "Holder holder;\n"
                        "int fields() { A a; a.x = 1; a.y = 2; a.z = 3; return a.x * 100 + a.y * 10 + a.z; }\n"
                        "int methods() { bool pad; A a; a.sety(5); a.setx(4); a.z = 6; return a.all(); }\n"
                        "int global() { g.sety(8); g.setx(7); g.z = 9; return g.all(); }\n"
                        "int held() { holder.a.sety(2); holder.a.x = 1; return holder.a.all(); }\n"
                        "int nested() { E e; e.x = 1; e.z = 2; e.sety(3); return e.all() * 10 + e.y; }\n"
                        "int heads() { A a; return a.headSize() * 1000 + a.size; }\n"))
        << printed;
    // methods: 4 * 100 + 5 * 10 + 6 = 456, with a bool placed before the local a. held leaves z at
    // 0: 100 + 20 + 0 = 120.
    EXPECT_EQ(CallInt("fields"), 123);
    EXPECT_EQ(CallInt("methods"), 456);
    EXPECT_EQ(CallInt("global"), 789);
    EXPECT_EQ(CallInt("held"), 120);
    // nested: e.sety and e.y reach E's first part, the C base, while all() reads A's own C part,
    // whose y stays 0. So all() = 100 + 0 + 2 = 102, and 102 * 10 + 3 = 1023.
    EXPECT_EQ(CallInt("nested"), 1023);
    const cTypeDef* a = script->GetNamespace().FindType("A", false);
    ASSERT_NE(a, nullptr);
    // B's part and C's part each take an 8-byte head and an int, then z follows: 12 + 12 + 4 = 28.
    EXPECT_EQ(a->GetSize(), 12u + 12u + 4u);
    // headSize runs on A's C part, yet the size it reads is the whole object's 28, the same as
    // a.size.
    EXPECT_EQ(CallInt("heads"), 28 * 1000 + 28);
}

// A host base keeps its part at the start of the object; the script bases
// follow it.
TEST_F(RunTest, AHostBaseKeepsItsOwnPart)
{
    ASSERT_TRUE(Compile("class C { int y; int gety() { return y; } }\n"
                        "class A : Counter, C { int z; }\n"
                        "A g;\n"
                        "int local() { A a; a.Add(5); a.y = 12345; a.z = 7; return a.Get() * 1000000 + a.gety() * 10 + a.z; }\n"
                        "int global() { g.y = 3; g.Add(2); return g.value * 10 + g.gety(); }\n"))
        << printed;
    // local: Get() = 5 gives 5000000, and gety() * 10 + z gives 123450 + 7. The large y would show
    // up in Get() if writing C's part reached Counter's value.
    EXPECT_EQ(CallInt("local"), 5 * 1000000 + 123457);
    // global: value is 2 after Add(2), so 2 * 10 + y 3 = 23.
    EXPECT_EQ(CallInt("global"), 23);
}

// Base::method() runs the base's method on the current object, where the
// class overrides it and where the base is not the first.
TEST_F(RunTest, ScopeResolutionReachesTheBasePart)
{
    ASSERT_TRUE(Compile("class C { int w; }\n"
                        "class B { int v; int vb() { return v; } int only() { return 2; } }\n"
                        "class D : C, B { int v; int vb() { return v * 10; }\n"
                        "  int both() { B::v = 1; v = 3; return B::only() * 1000 + B::vb() * 100 + vb() + B::v; } }\n"
                        "int run() { D d; return d.both(); }\n"))
        << printed;
    // both(): B::only() = 2 gives 2000; B::v = 1, so B::vb() gives 100; D's vb() gives 3 * 10 =
    // 30; B::v adds 1. Total: 2131.
    EXPECT_EQ(CallInt("run"), 2131);
}

// A host variable of type "function" calls the function it names; a method
// registered through another script runs from this one; a function of
// another script is refused.
TEST_F(RunTest, CallsReachTheFunctionTheyName)
{
    ASSERT_TRUE(Compile("int g() { return 5; }\nint h() { return 6; }\n")) << printed;
    // alias is a host variable of type function, bound to h's definition.
    ASSERT_TRUE(env.RegisterVariable("function", "alias", script->FindVariable("h")));
    ASSERT_TRUE(Compile("int viaAlias() { return alias() * 10 + alias(); }\n")) << printed;
    // 6 * 10 + 6.
    EXPECT_EQ(CallInt("viaAlias"), 66);

    testing::internal::CaptureStdout();
    // A second script in the same environment; what it prints is captured and dropped.
    auto* other = static_cast<cScript*>(env.CreateScript("other", 256, 256, 64));
    ASSERT_TRUE(other->CompileText("int k() { return 9; }\n"));
    testing::internal::GetCapturedStdout();
    // Peek is added to Counter through the other script, and this script's compile below finds and
    // runs it.
    ASSERT_TRUE(other->RegisterClassMethod(counterType, "int", "Peek", "", NativeMethod(&sCounter::Get)));
    counter.value = 21;
    ASSERT_TRUE(Compile("int peek() { return counter.Peek(); }\n")) << printed;
    EXPECT_EQ(CallInt("peek"), 21);

    // elsewhere points at k of the other script, and calls to it from this script are refused at
    // compile time.
    ASSERT_TRUE(env.RegisterVariable("function", "elsewhere", other->FindVariable("k")));
    EXPECT_FALSE(Compile("int far() { return elsewhere(); }\n"));
    EXPECT_EQ(printed, "string( 1 ) error : 'elsewhere' names function 'k' of another script\n");
}

// A "function&" host variable holds the address of a value, not a
// definition: calling through it is refused. A function variable whose
// script was released names nothing: calling it is refused too.
TEST_F(RunTest, FunctionVariablesNameLiveDefinitionsOnly)
{
    ASSERT_TRUE(Compile("int h() { return 6; }\n")) << printed;
    cFuncDef* held = script->FindVariable("h");
    // The host variable holds the address of held, a pointer to h's definition.
    ASSERT_TRUE(env.RegisterVariable("function&", "byReference", &held));
    EXPECT_FALSE(Compile("int viaReference() { return byReference(); }\n"));
    EXPECT_EQ(printed, "string( 1 ) error : 'byReference' : calls through a 'function&' aren't supported\n");

    testing::internal::CaptureStdout();
    IScript* other = env.CreateScript("other", 256, 256, 64);
    ASSERT_TRUE(static_cast<cScript*>(other)->CompileText("int k() { return 9; }\n"));
    testing::internal::GetCapturedStdout();
    // released is bound while other's k still exists; other is then released before the compile.
    ASSERT_TRUE(env.RegisterVariable("function", "released", other->FindVariable("k")));
    other->Release();
    EXPECT_FALSE(Compile("int viaReleased() { return released(); }\n"));
    EXPECT_EQ(printed, "string( 1 ) error : 'released' names a function that no longer exists\n");

    // The same after every script of the environment was released.
    ASSERT_TRUE(env.RegisterVariable("function", "own", script->FindVariable("h")));
    // ReleaseScripts releases this fixture's script too, so a new script is created and stored
    // back into script before compiling.
    env.ReleaseScripts();
    testing::internal::CaptureStdout();
    script = static_cast<cScript*>(env.CreateScript("again", 256, 256, 64));
    testing::internal::GetCapturedStdout();
    EXPECT_FALSE(Compile("int viaOwn() { return own(); }\n"));
    EXPECT_EQ(printed, "string( 1 ) error : 'own' names a function that no longer exists\n");
    // After the refused compile, no function named own is found in the new script.
    EXPECT_EQ(script->FindVariable("own"), nullptr);
}

// Integer constants must fit an int; the smallest int is a negated
// constant, in code and in a global.
TEST_F(RunTest, IntegerConstantsFitAnInt)
{
    // 2147483648 is one past the largest int, and 3000000000 is further still; both fail as
    // positive constants.
    for (const char* constant : {"3000000000", "2147483648"}) {
        EXPECT_FALSE(Compile(std::string("int f() { return ") + constant + "; }\n"));
        EXPECT_EQ(printed, std::string("string( 1 ) error : '") + constant + "' : integer constant too large\n");
    }
    // The same digits are accepted when negated, both in a global initialiser and in code.
    ASSERT_TRUE(Compile("int g = -2147483648;\nint f() { return -2147483648; }\n")) << printed;
    EXPECT_EQ(CallInt("f"), INT32_MIN);
    EXPECT_EQ(Global("g"), INT32_MIN);
}

TEST_F(RunTest, NamespacesAndScopes)
{
    // g calls f from inside b, so unqualified names reach the enclosing namespace; h sums 8 + 4 +
    // 4.
    ASSERT_TRUE(Compile("namespace a { int x = 4; int f() { return x; } namespace b { int g() { return f() + a::x; } } }\n"
                        "int h() { return a::b::g() + a::f() + ::a::x; }\n"))
        << printed;
    EXPECT_EQ(CallInt("h"), 16);
    // Call takes the qualified name, and FindVariable resolves it: f() + a::x = 8.
    EXPECT_EQ(CallInt("a::b::g"), 8);
}

TEST_F(RunTest, DivisionByZeroStopsTheRun)
{
    // The local gives the failing call data in its frame.
    ASSERT_TRUE(Compile("int div(int a, int b) { int unused = 1; return a / b; }\n")) << printed;
    // -7 / 2 truncates toward zero to -3.
    EXPECT_EQ(CallInt("div", {s32(-7), s32(2)}), -3);
    // Dividing by zero ends the run with this text and leaves the interpreter stopped, not in the
    // middle of a call.
    EXPECT_EQ(ThrownMessage([&] { Call("div", {s32(1), s32(0)}); }), "cScript::Execute : division by zero");
    EXPECT_FALSE(script->GetInterpreter().IsRunning());
    // A later call runs normally after the stopped one.
    EXPECT_EQ(CallInt("div", {s32(8), s32(2)}), 4);
}

TEST_F(RunTest, HostArgumentsAreMarshalledByType)
{
    ASSERT_TRUE(Compile("float pick(int i, float f, bool b) { float r = f; for (; i; i = 0) r += 1.0; return r * 2.0; }\n"))
        << printed;
    // pick(1, 1.25, true): r = 1.25, one loop step adds 1.0 and sets i to 0, so (1.25 + 1) * 2 =
    // 4.5. With i = 0 the result is 1.25 * 2 = 2.5.
    EXPECT_EQ(Call("pick", {s32(1), 1.25f, true}).floatValue, 4.5f);
    EXPECT_EQ(Call("pick", {s32(0), 1.25f, false}).floatValue, 2.5f);
    cFuncDef* pick = script->FindVariable("pick");
    testing::internal::CaptureStdout();
    // The C arguments 1, the double 0.75 and 1 are read as pick's int, float and bool parameters,
    // giving (0.75 + 1) * 2 = 3.5.
    script->CallFunction(pick, 1, 0.75, 1);
    testing::internal::GetCapturedStdout();
    f32 result = 0;
    // The return value comes back as raw bytes, and memcpy reads them as a float.
    std::memcpy(&result, script->GetReturnValue(), 4);
    EXPECT_EQ(result, 3.5f);
}

// The test hook bounds every run from the host, loops and calls alike.
TEST_F(RunTest, AnInstructionBudgetEndsARunThatDoesNotEnd)
{
    // spin and calls never end, because i += 0 keeps i at 0.
    ASSERT_TRUE(Compile("int three() { int a = 1; a += 1; return a + 1; }\n"
                        "int spin() { for (int i = 0; i < 1; i += 0) hostInt += 1; return 1; }\n"
                        "int calls() { for (int i = 0; i < 1; i += 0) hostInt = three(); return 1; }\n"))
        << printed;
    // Sets a budget of 1000 instructions for this scope and sets it back to 0 when the test body
    // ends.
    struct sBudget
    {
        explicit sBudget(u64 instructions) { SetScriptInstructionBudget(instructions); }
        ~sBudget() { SetScriptInstructionBudget(0); }
    } budget(1000);
    for (const char* name : {"spin", "calls"}) {
        // Both runs stop with the same message, leave the interpreter stopped and leave the
        // control stack empty, whether or not the loop calls a function.
        EXPECT_EQ(ThrownMessage([&] { Call(name); }), "cScript::Execute : instruction budget spent") << name;
        EXPECT_FALSE(script->GetInterpreter().IsRunning());
        EXPECT_EQ(script->GetInterpreter().GetControlTop(), 0u);
    }
    // calls overwrites hostInt with three() on each pass, so it ends at 3 whatever spin added.
    EXPECT_EQ(hostInt, 3);
    // three still finishes under the same budget, so what the earlier runs spent does not carry
    // over.
    EXPECT_EQ(CallInt("three"), 3);
}

} // namespace
