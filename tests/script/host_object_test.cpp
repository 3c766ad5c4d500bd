#include <gtest/gtest.h>

#include <cstdint>

#include "compiler_fixture.h"
#include "script_test_util.h"

using namespace compilertest;

namespace {

// A host class whose methods write through references and return them.
struct sBumper : cObject
{
    s32 i = 0;
    f32 f = 0.0f;

    void Bump(s32& value) { value += 1; }
    void BumpBoth(s32& a, s32& b)
    {
        a += 1;
        b += 10;
    }
    s32& RefI() { return i; }
    const f32& RefF() const { return f; }
};

// Needs 8-byte alignment and is not trivially copyable.
struct sTally : cObject
{
    sTally() = default;
    sTally(const sTally& other) : cObject(other), total(other.total) {}
    sTally& operator=(const sTally&) = default;

    s64 total = 0;

    void Add(s32 amount) { total += amount; }
    s32 Get() const { return static_cast<s32>(total); }
    bool Aligned() const { return reinterpret_cast<std::uintptr_t>(this) % alignof(sTally) == 0; }
};
static_assert(alignof(sTally) == 8 && !std::is_trivially_copyable_v<sTally>);

struct alignas(16) sWide : cObject
{
    void Touch() {}
};

template <class T, class M>
u32 OffsetOf(M T::*member)
{
    T probe;
    return static_cast<u32>(reinterpret_cast<u8*>(&(probe.*member)) - reinterpret_cast<u8*>(&probe));
}

class HostObjectTest : public CompilerFixture
{
protected:
    HostObjectTest()
    {
        cTypeDef* bumper = env.RegisterClass("Bumper", sizeof(sBumper), nullptr, "object");
        env.RegisterClassField(bumper, "int", "i", OffsetOf(&sBumper::i));
        env.RegisterClassField(bumper, "float", "f", OffsetOf(&sBumper::f));
        env.RegisterClassMethod(bumper, "void", "Bump", "int&", NativeMethod(&sBumper::Bump));
        env.RegisterClassMethod(bumper, "void", "BumpBoth", "int&, int&", NativeMethod(&sBumper::BumpBoth));
        env.RegisterClassMethod(bumper, "int&", "RefI", "", NativeMethod(&sBumper::RefI));
        env.RegisterClassMethod(bumper, "const float&", "RefF", "", NativeMethod(&sBumper::RefF));
        cTypeDef* tally = env.RegisterClass("Tally", sizeof(sTally), nullptr, "object");
        env.RegisterClassMethod(tally, "void", "Add", "int", NativeMethod(&sTally::Add));
        env.RegisterClassMethod(tally, "int", "Get", "", NativeMethod(&sTally::Get));
        env.RegisterClassMethod(tally, "bool", "Aligned", "", NativeMethod(&sTally::Aligned));
        hostBumper = sBumper();
        env.RegisterVariable("Bumper", "hostBumper", &hostBumper);
    }

    sBumper hostBumper;
};

TEST_F(HostObjectTest, ReferenceResultsGiveTheirValue)
{
    hostBumper.i = 41;
    hostBumper.f = 2.5f;
    ASSERT_TRUE(Compile("int refI() { return hostBumper.RefI() + 1; }\n"
                        "float refF() { return hostBumper.RefF() * 2.0; }\n"
                        "int local() { bool pad; Bumper b; b.i = 6; return b.RefI(); }\n"))
        << printed;
    EXPECT_EQ(CallInt("refI"), 42);
    EXPECT_EQ(Call("refF").floatValue, 5.0f);
    EXPECT_EQ(CallInt("local"), 6);
}

// Objects in frames, in script memory and inside other objects lie at
// multiples of their class's alignment, after a bool as anywhere else (a
// method of an object at a misaligned address would be refused).
TEST_F(HostObjectTest, ObjectsAreAlignedForTheirClass)
{
    ASSERT_TRUE(Compile("class Pair { bool flag; Tally tally; }\n"
                        "bool padG; Tally global; Pair pair;\n"
                        "int inner() { bool b; Tally t; t.Add(2); t.Add(3); return t.Get(); }\n"
                        "bool innerAligned() { bool b; Tally t; return t.Aligned(); }\n"
                        "int add(int a, int b) { return a + b; }\n"
                        "int nested() { return add(1, inner()); }\n"
                        "int byValue(bool b, Tally t) { t.Add(4); return t.Get(); }\n"
                        "int passes() { bool b; Tally t; t.Add(1); return byValue(true, t) * 10 + t.Get(); }\n"
                        "int memory() { global.Add(7); pair.tally.Add(8); return global.Get() * 10 + pair.tally.Get(); }\n"
                        "bool globalAligned() { return global.Aligned(); }\n"
                        "bool fieldAligned() { return pair.tally.Aligned(); }\n"))
        << printed;
    EXPECT_EQ(CallInt("inner"), 5);
    EXPECT_TRUE(Call("innerAligned").boolValue);
    EXPECT_EQ(CallInt("nested"), 6);
    EXPECT_EQ(CallInt("passes"), 51);
    EXPECT_EQ(CallInt("memory"), 78);
    EXPECT_TRUE(Call("globalAligned").boolValue);
    EXPECT_TRUE(Call("fieldAligned").boolValue);
}

// A method writing through a reference into its own object keeps the write.
TEST_F(HostObjectTest, WritesThroughReferencesIntoTheSameObjectStay)
{
    hostBumper.i = 10;
    ASSERT_TRUE(Compile("class Holder { bool flag; Bumper inner; }\n"
                        "bool padG; Bumper global; Holder holder;\n"
                        "int host() { hostBumper.Bump(hostBumper.i); return hostBumper.i; }\n"
                        "int local() { bool pad; Bumper sx; sx.i = 10; sx.Bump(sx.i); return sx.i; }\n"
                        "int memory() { global.i = 10; global.Bump(global.i); holder.inner.i = 20;\n"
                        "  holder.inner.Bump(holder.inner.i); return global.i + holder.inner.i; }\n"
                        "int twice() { bool pad; int n = 5; hostBumper.Bump(n); hostBumper.Bump(n); return n; }\n"
                        "int both() { bool pad; int n = 5; hostBumper.BumpBoth(n, n); return n; }\n"))
        << printed;
    EXPECT_EQ(CallInt("host"), 11);
    EXPECT_EQ(CallInt("local"), 11);
    EXPECT_EQ(CallInt("memory"), 32);
    EXPECT_EQ(CallInt("twice"), 7);
    // Both references name one misaligned int: one aligned copy serves them.
    EXPECT_EQ(CallInt("both"), 16);
}

// Every object starts with its class's handle and size: locals and objects
// inside a global object as well as globals.
TEST_F(HostObjectTest, EveryObjectHasItsHead)
{
    ASSERT_TRUE(Compile("class Box { bool flag; Counter counter; int size2; }\n"
                        "Box box;\n"
                        "int local() { bool pad; Counter c; int s; c.GetTypeSize(s); return s + c.size; }\n"
                        "int field() { int s; box.counter.GetTypeSize(s); return s + box.counter.size; }\n"
                        "int localBox() { bool pad; Box b; int s; b.counter.GetTypeSize(s); int t; b.GetTypeSize(t);\n"
                        "  return s * 1000 + t; }\n"))
        << printed;
    const s32 counterSize = static_cast<s32>(sizeof(sCounter));
    const s32 boxSize = static_cast<s32>(script->GetNamespace().FindType("Box", false)->GetSize());
    EXPECT_EQ(CallInt("local"), 2 * counterSize);
    EXPECT_EQ(CallInt("field"), 2 * counterSize);
    EXPECT_EQ(CallInt("localBox"), counterSize * 1000 + boxSize);
}

// A host class without parent may take no bytes and has no head. Classes
// built of it double their parts level by level, yet hold no head: finding
// the heads of their objects stays linear (40 levels would take years if
// every part were visited).
TEST_F(HostObjectTest, PartsWithoutHeadsAreNotVisited)
{
    env.RegisterClass("Empty", 0, nullptr, "");
    std::string fields = "class F0 : Empty { }\n";
    std::string bases = "class B0 : Empty { }\n";
    for (int level = 1; level <= 40; ++level) {
        const std::string n = std::to_string(level), below = std::to_string(level - 1);
        fields += "class F" + n + " : Empty { F" + below + " a; F" + below + " b; }\n";
        bases += "class L" + n + " : B" + below + " { } class R" + n + " : B" + below + " { }\n"
                 "class B" + n + " : L" + n + ", R" + n + " { }\n";
    }
    ASSERT_TRUE(Compile(fields + "class Top { F40 parts; int k; }\n"
                                 "Top g;\n"
                                 "int run() { Top t; F40 f; t.k = 2; g.k = 3; return t.k * 10 + g.k + t.size; }\n"))
        << printed;
    EXPECT_EQ(CallInt("run"), 23 + 12);
    // Two host parts: refused, and the objects declared after it still end.
    EXPECT_FALSE(Compile(bases + "class Top2 : B40 { int k; int j; }\n"
                                 "B40 g2;\nTop2 g3;\nint run2() { B40 b; Top2 t; return 0; }\n"));
    EXPECT_NE(printed.find("error : class 'B1' : host class 'Empty' must begin the object"), std::string::npos)
        << printed;
}

TEST_F(HostObjectTest, ClassesThatNeedMoreAlignmentThanScriptStorageAreRefused)
{
    cTypeDef* wide = env.RegisterClass("Wide", sizeof(sWide), nullptr, "object");
    EXPECT_EQ(ThrownMessage([&] { env.RegisterClassMethod(wide, "void", "Touch", "", NativeMethod(&sWide::Touch)); }),
              "cRegistrator::RegisterClassMethod : class 'Wide' needs 16-byte alignment, script storage gives 8");
    EXPECT_EQ(wide->FindMember("Touch"), nullptr);
}

} // namespace
