/*
 * Tests cFunctor, which holds a call to an object's member, a free function, or a cFunctorImpl
 * body, with argument types given as a type list. Counter supplies a changing, a two-argument and
 * a const member. Left and Derived put the member in a class with a virtual base. CountedHandler
 * keeps g_liveBodies equal to its live instances, so the tests see every clone and destruction.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/functor.h"

using namespace quorbel;

namespace {

struct Counter
{
    int calls = 0;
    int total = 0;
    // Returns true on the first two calls and false on the third, since 3 < 3 fails.
    bool Tick() { return ++calls < 3; }
    // For (2, "abc") this adds 2 + 3 = 5.
    void Add(int a, const std::string& s) { total += a + static_cast<int>(s.size()); }
    int Get() const { return total; }
};

// Virtual bases make member pointers carry an adjustment.
struct Base { virtual ~Base() = default; int base = 1; };
struct Left : virtual Base { int Value() { return base + 10; } };
// The constructor sets base to 5, so Value returns 15.
struct Derived : Left { Derived() { base = 5; } };

int Twice(int v) { return v * 2; }

// Counts live bodies.
int g_liveBodies = 0;
struct CountedHandler : cFunctorImpl<int, sNullType>
{
    CountedHandler() { ++g_liveBodies; }
    CountedHandler(const CountedHandler&) : cFunctorImpl() { ++g_liveBodies; }
    ~CountedHandler() override { --g_liveBodies; }
    int Invoke() override { return 42; }
    CountedHandler* Clone() const override { return new CountedHandler(*this); }
};

} // namespace

TEST(Functor, CallsMembersAndFreeFunctions)
{
    Counter c;
    cFunctor<bool> tick(&c, &Counter::Tick);
    EXPECT_TRUE(tick());
    EXPECT_TRUE(tick());
    EXPECT_FALSE(tick());
    EXPECT_EQ(c.calls, 3);

    cFunctor<void, tTypeList<int, const std::string&>> add(&c, &Counter::Add);
    add(2, "abc");
    EXPECT_EQ(c.total, 5);

    const Counter& cc = c;
    cFunctor<int> get(&cc, &Counter::Get);
    EXPECT_EQ(get(), 5);

    cFunctor<int, sTypeList<int, sNullType>> twice(&Twice);
    EXPECT_EQ(twice(21), 42);

    Derived d;
    Left* left = &d;
    // The call goes through a Left pointer to a Derived, which must still reach the virtual base's
    // 5.
    cFunctor<int> value(left, &Left::Value);
    EXPECT_EQ(value(), 15);
}

TEST(Functor, CopiesAreIndependentAndEmptyIsSafe)
{
    Counter c;
    auto first = std::make_unique<cFunctor<bool>>(&c, &Counter::Tick);
    // The copy works after the original is destroyed, so it owns its own body.
    cFunctor<bool> copy(*first);
    first.reset();
    EXPECT_TRUE(copy());
    EXPECT_EQ(c.calls, 1);

    cFunctor<bool> empty;
    cFunctor<bool> emptyCopy(empty);
    EXPECT_TRUE(emptyCopy.IsEmpty());
    // An empty functor returns a default value: false, 0, or nothing for void.
    EXPECT_FALSE(emptyCopy());
    cFunctor<int> emptyInt;
    EXPECT_EQ(emptyInt(), 0);
    cFunctor<void, tTypeList<int, const std::string&>> emptyVoid;
    emptyVoid(1, "x");
    // A null object pointer gives an empty functor.
    EXPECT_TRUE((cFunctor<bool>(static_cast<Counter*>(nullptr), &Counter::Tick).IsEmpty()));
}

TEST(Functor, AssignmentAndLifetimeOfBodies)
{
    {
        cFunctor<int> a(new CountedHandler);
        cFunctor<int> b(a);
        EXPECT_EQ(g_liveBodies, 2);
        b = a; // replaces: old body destroyed, new clone made
        EXPECT_EQ(g_liveBodies, 2);
        b = b; // self-assignment keeps the body
        EXPECT_EQ(b(), 42);
        EXPECT_EQ(g_liveBodies, 2);
        b = cFunctor<int>();
        // Assigning an empty functor destroys b's body.
        EXPECT_EQ(g_liveBodies, 1);
        // Moving transfers the body without cloning it.
        cFunctor<int> moved(std::move(a));
        EXPECT_EQ(g_liveBodies, 1);
        EXPECT_EQ(moved(), 42);
    }
    EXPECT_EQ(g_liveBodies, 0);
}
