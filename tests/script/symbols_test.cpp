/*
 * Checks the script symbol tables without running any code: built-in types and their handles, the
 * ids a namespace hands out to new types, function frame layout, lookups through nested
 * namespaces, operator matching, class bases, fields, methods and enum values, and the one-line
 * format of variables. Each test builds its own root namespace, so types, variables and operators
 * do not carry over between tests. The built-in types are shared objects returned by
 * GetBuiltinType, which is why adding them to a namespace neither copies nor owns them in the
 * tests that follow.
 */
#include <gtest/gtest.h>

#include <memory>

#include "script/func_def.h"
#include "script/instruction.h"
#include "script/namespace.h"
#include "script/operator.h"
#include "script/type_def.h"
#include "script/variable.h"
#include "script_test_util.h"

using namespace quorbel;
using namespace quorbel::script;

namespace {

// Shorthands for the shared built-in types, so the case tables stay short.
cTypeDef* Int() { return GetBuiltinType(TYPE_INT); }
cTypeDef* Float() { return GetBuiltinType(TYPE_FLOAT); }

} // namespace

TEST(ScriptSymbols, BuiltinTypesHaveTheirIdsAndSizes)
{
    struct sCase { u32 id; const char* name; u32 size; };
    const sCase cases[] = {
        {TYPE_UNKNOWN, "unknown", 0}, {TYPE_VOID, "void", 0},       {TYPE_BOOL, "bool", 1},
        {TYPE_INT, "int", 4},         {TYPE_FLOAT, "float", 4},     {TYPE_STRING, "string", kStringSize},
        {TYPE_TYPE, "type", kHandleSize}, {TYPE_FUNCTION, "function", kHandleSize},
    };
    // Each built-in type must report its own id and size, and its handle must resolve back to the
    // same object.
    for (const sCase& c : cases) {
        cTypeDef* type = GetBuiltinType(c.id);
        ASSERT_NE(type, nullptr) << c.name;
        EXPECT_EQ(type->GetName(), c.name);
        EXPECT_EQ(type->GetId(), c.id);
        EXPECT_EQ(type->GetSize(), c.size) << c.name;
        EXPECT_TRUE(type->IsBuiltin());
        EXPECT_EQ(cTypeDef::FromHandle(type->GetHandle()), type);
    }
    // Id 3 has no built-in type, so the lookup gives null.
    EXPECT_EQ(GetBuiltinType(3), nullptr);
    // A string variable's data is a std::string itself; PrintLines passes &text as the data of a
    // string variable.
    EXPECT_EQ(kStringSize, sizeof(std::string));
}

TEST(ScriptSymbols, CreatedTypesTakeIdsFromTheNamespaceCount)
{
    cNamespace root(nullptr);
    // In an empty namespace the first created type gets id 11. After the six built-in types are
    // added, the namespace holds 7 types and the next created type gets 11 + 7 = 18.
    EXPECT_EQ(root.CreateType("first", 4, TYPE_FLAG_ENUM)->GetId(), 11u);
    for (u32 id : {TYPE_VOID, TYPE_BOOL, TYPE_INT, TYPE_FLOAT, TYPE_STRING, TYPE_FUNCTION})
        EXPECT_TRUE(root.AddType(GetBuiltinType(id)));
    // The same type object cannot be added twice.
    EXPECT_FALSE(root.AddType(GetBuiltinType(TYPE_INT)));
    EXPECT_EQ(root.CreateType("second", 8, TYPE_FLAG_CLASS)->GetId(), 18u);
    // A second type with an existing name is refused with null, not thrown.
    EXPECT_EQ(root.CreateType("second", 8, TYPE_FLAG_CLASS), nullptr);
    EXPECT_EQ(ThrownMessage([&] { root.AddType(nullptr); }), "cNamespace::AddType : NULL-pointer to type");
}

TEST(ScriptSymbols, TypeHandlesOfDestroyedTypesResolveToNull)
{
    u32 handle = 0;
    {
        cNamespace root(nullptr);
        cTypeDef* type = root.CreateType("gone", 8, TYPE_FLAG_CLASS);
        // A handle is a plain number that outlives the type. Resolving it later does not touch the
        // freed object.
        handle = type->GetHandle();
        EXPECT_EQ(cTypeDef::FromHandle(handle), type);
    }
    // Once the namespace that owned the type is gone, its handle no longer resolves; handle 0
    // never resolves.
    EXPECT_EQ(cTypeDef::FromHandle(handle), nullptr);
    EXPECT_EQ(cTypeDef::FromHandle(0), nullptr);
}

TEST(ScriptSymbols, FrameLayoutUsesPointerSizedReferences)
{
    cNamespace root(nullptr);
    cFuncDef* function = root.AllocateFunctionDef("f", GetBuiltinType(TYPE_VOID), false);
    ASSERT_NE(function, nullptr);
    // A new function has no code until SetStartIndex is called, as the script tests do.
    EXPECT_EQ(function->GetStartIndex(), cFuncDef::kNoIndex);
    cNamespace& scope = function->GetNamespace();
    // Locals live in the function's own namespace, which hangs under the namespace that made the
    // function.
    EXPECT_EQ(scope.GetParent(), &root);

    struct sCase { const char* name; cTypeDef* type; u16 flags; u32 offset; };
    // Offsets add up in declaration order with no padding. The reference argument takes
    // kReferenceSize instead of a float's 4, so with 8-byte references, s sits at 12 and flag at
    // 12 + kStringSize.
    const sCase cases[] = {
        {"a", Int(), VAR_FLAG_ARGUMENT, 0},
        {"b", Float(), VAR_FLAG_ARGUMENT | VAR_FLAG_REFERENCE, 4},
        {"s", GetBuiltinType(TYPE_STRING), 0, 4 + kReferenceSize},
        {"flag", GetBuiltinType(TYPE_BOOL), 0, 4 + kReferenceSize + kStringSize},
    };
    for (const sCase& c : cases) {
        cVariable* variable = scope.AllocateVariable(c.type, c.name, c.flags);
        function->AddLocal(variable);
        EXPECT_EQ(variable->GetOffset(), c.offset) << c.name;
    }
    // Only the two VAR_FLAG_ARGUMENT variables count as argument bytes. The frame adds the string
    // and the bool's single byte, with no padding at the end.
    EXPECT_EQ(function->GetArgumentBytes(), 4 + kReferenceSize);
    EXPECT_EQ(function->GetFrameBytes(), 4 + kReferenceSize + kStringSize + 1);
    ASSERT_EQ(function->GetArguments().size(), 2u);
    EXPECT_EQ(function->GetArguments()[1]->GetName(), "b");
    // A function name already in use is refused even when the return type differs.
    EXPECT_EQ(root.AllocateFunctionDef("f", Int(), false), nullptr);
    EXPECT_EQ(cFuncDef::FromHandle(function->GetHandle()), function);
    EXPECT_EQ(ThrownMessage([&] { function->AddLocal(nullptr); }), "cFuncDef::AddLocal : NULL pointer to variable");
}

TEST(ScriptSymbols, VariableNamesAreNeverReplaced)
{
    cNamespace root(nullptr);
    int storage = 0;
    cVariable* first = root.AllocateVariable(Int(), "x", VAR_FLAG_GLOBAL, &storage);
    ASSERT_NE(first, nullptr);
    // Giving host storage adds VAR_FLAG_HOST_DATA to the flags that were passed.
    EXPECT_EQ(first->GetFlags(), VAR_FLAG_GLOBAL | VAR_FLAG_HOST_DATA);
    // A second variable with the same name is refused, and the first one stays findable.
    EXPECT_EQ(root.AllocateVariable(Float(), "x", 0), nullptr);
    EXPECT_EQ(root.FindVariable("x", false), first);
    EXPECT_EQ(ThrownMessage([&] { root.AllocateVariable(nullptr, "v", 0); }),
              "cNamespace::AllocateVariable( v ) : NULL-pointer to type");
}

TEST(ScriptSymbols, LookupsWalkParentsOnlyWhenAsked)
{
    cNamespace root(nullptr);
    cNamespace* a = root.AddNamespace("a");
    cNamespace* b = a->AddNamespace("b");
    // Adding an existing namespace name returns the existing namespace instead of making a new
    // one.
    EXPECT_EQ(a->AddNamespace("b"), b);
    root.AllocateVariable(Int(), "top", 0);
    root.AddType(Int());

    // Passing true walks up from b through a to root; false searches b alone.
    EXPECT_NE(b->FindVariable("top", true), nullptr);
    EXPECT_EQ(b->FindVariable("top", false), nullptr);
    EXPECT_EQ(b->FindType("int", true), Int());
    EXPECT_EQ(b->FindType("int", false), nullptr);
    EXPECT_EQ(b->FindNamespace("a", true), a);
    EXPECT_EQ(b->FindNamespace("a", false), nullptr);

    // The root is named "global" but adds nothing to paths, so child paths start at the first
    // child.
    EXPECT_EQ(root.GetName(), "global");
    EXPECT_EQ(root.GetPath(), "");
    EXPECT_EQ(a->GetPath(), "a");
    EXPECT_EQ(b->GetPath(), "a::b");
}

TEST(ScriptSymbols, BuiltinOperatorLookup)
{
    cNamespace root(nullptr);
    AddBuiltinOperators(root);
    // AddBuiltinOperators adds 40 operators; a second call adds none.
    EXPECT_EQ(root.GetOperators().size(), 40u);
    AddBuiltinOperators(root);
    EXPECT_EQ(root.GetOperators().size(), 40u);

    cTypeDef* b = GetBuiltinType(TYPE_BOOL);
    struct sCase { const char* name; bool unary; cTypeDef* left; cTypeDef* right; int opcode; cTypeDef* result; };
    // An opcode of -1 marks a lookup that must fail. Mixed int and float operands, && on ints, &
    // on floats and "!" used as binary all have no operator. Assignment operators have a void
    // result.
    const sCase cases[] = {
        {"=", false, Int(), Int(), OP_MOV, GetBuiltinType(TYPE_VOID)},
        {"=", false, Float(), Float(), OP_MOVF, GetBuiltinType(TYPE_VOID)},
        {"/=", false, Float(), Float(), OP_MDIVF, GetBuiltinType(TYPE_VOID)},
        {"+", false, Int(), Int(), OP_ADD, Int()},
        {"+", false, Float(), Float(), OP_ADDF, Float()},
        {"<", false, Int(), Int(), OP_LT, b},
        {">=", false, Float(), Float(), OP_GEF, b},
        {"|", false, Int(), Int(), OP_BITOR, Int()},
        {"-", true, nullptr, Int(), OP_NEG, Int()},
        {"-", true, nullptr, Float(), OP_NEGF, Float()},
        {"!", true, nullptr, Float(), OP_NOTF, b},
        {"!", true, nullptr, b, OP_NOTB, b},
        {"&&", false, b, b, OP_ANDB, b},
        {"||", false, b, b, OP_ORB, b},
        {"&&", false, Int(), Int(), -1, nullptr},
        {"+", false, Int(), Float(), -1, nullptr},
        {"&", false, Float(), Float(), -1, nullptr},
        {"!", false, Int(), Int(), -1, nullptr},
    };
    for (const sCase& c : cases) {
        const cOperator* op = root.FindOperator(c.name, c.unary, nullptr, c.left, c.right, false);
        if (c.opcode < 0) {
            EXPECT_EQ(op, nullptr) << c.name;
            continue;
        }
        ASSERT_NE(op, nullptr) << c.name;
        EXPECT_EQ(op->GetOpcode(), static_cast<u32>(c.opcode)) << c.name;
        EXPECT_EQ(op->GetResultType(), c.result) << c.name;
    }
    // A query without types takes the first operator of that name.
    EXPECT_EQ(root.FindOperator("*", false, nullptr, nullptr, nullptr, false)->GetOpcode(), static_cast<u32>(OP_MUL));
}

TEST(ScriptSymbols, OperatorWildcardsAndParentOrder)
{
    cNamespace root(nullptr);
    cNamespace* child = root.AddNamespace("child");
    root.AddOperator(std::make_unique<cOperator>("+", OP_ADD, 8, OPERATOR_FLAG_BINARY, Int(), Int(), Int()));
    // Null operand and result types make this operator match any operand types.
    child->AddOperator(std::make_unique<cOperator>("+", OP_ADDF, 8, OPERATOR_FLAG_BINARY, nullptr, nullptr, nullptr));

    // The child's wildcard operator matches any types and wins over the parent's.
    EXPECT_EQ(child->FindOperator("+", false, nullptr, Int(), Int(), true)->GetOpcode(), static_cast<u32>(OP_ADDF));
    EXPECT_EQ(child->FindOperator("+", false, Float(), Float(), Int(), true)->GetOpcode(),
              static_cast<u32>(OP_ADDF));
    // Searching from the root sees only int + int, so float and int do not match.
    EXPECT_EQ(root.FindOperator("+", false, nullptr, Float(), Int(), true), nullptr);
    // No "-" exists in the child or the root, so the lookup gives null.
    EXPECT_EQ(child->FindOperator("-", false, nullptr, nullptr, nullptr, true), nullptr);
    // An equal operator is refused.
    EXPECT_FALSE(root.AddOperator(std::make_unique<cOperator>("+", OP_SUB, 8, OPERATOR_FLAG_BINARY, Int(), Int(), Int())));
    EXPECT_EQ(ThrownMessage([&] { root.AddOperator(nullptr); }), "cNamespace::AddOperator : NULL pointer to operator");
}

// In a diamond the shared base is found through its first path; a class's
// alignment follows a base that raised its own after it was taken.
TEST(ScriptSymbols, SharedBasesAndLaterAlignment)
{
    cNamespace root(nullptr);
    cTypeDef* top = root.CreateType("Top", 0, TYPE_FLAG_CLASS);
    top->AddField(Int(), "x", -1, 0);
    cTypeDef* left = root.CreateType("Left", 0, TYPE_FLAG_CLASS);
    cTypeDef* right = root.CreateType("Right", 0, TYPE_FLAG_CLASS);
    cTypeDef* bottom = root.CreateType("Bottom", 0, TYPE_FLAG_CLASS);
    // Left and Right both take Top as a base, so Bottom reaches Top along two paths.
    left->AddBase(top);
    left->AddField(Int(), "l", -1, 0);
    right->AddBase(top);
    right->AddField(Int(), "r", -1, 0);
    bottom->AddBase(left);
    bottom->AddBase(right);

    u32 part = 99;
    // part receives the offset of the base part where the member was found. x comes through Left,
    // the first path, at 0.
    EXPECT_EQ(bottom->FindMember("x", &part), top->GetMembers().FindVariable("x", false));
    EXPECT_EQ(part, 0u);
    EXPECT_EQ(bottom->FindMember("r", &part), right->GetMembers().FindVariable("r", false));
    // Left takes 8 bytes (Top's x plus l), so Right's part of Bottom starts at 8.
    EXPECT_EQ(part, 8u);
    EXPECT_EQ(bottom->FindMember("missing", &part), nullptr);

    // Adding int fields does not raise a class's alignment by itself.
    EXPECT_EQ(bottom->GetAlignment(), 1u);
    top->RaiseAlignment(4);
    // Raising Top after the bases were added still shows in Bottom and Right, so alignment is read
    // through the bases each time.
    EXPECT_EQ(bottom->GetAlignment(), 4u);
    EXPECT_EQ(right->GetAlignment(), 4u);
    bottom->RaiseAlignment(8);
    EXPECT_EQ(bottom->GetAlignment(), 8u);
    // Raising Bottom does not change its bases, so Left keeps 4.
    EXPECT_EQ(left->GetAlignment(), 4u);
}

TEST(ScriptSymbols, ClassBasesFieldsAndMembers)
{
    cNamespace root(nullptr);
    cTypeDef* base = root.CreateType("Base", 8, TYPE_FLAG_CLASS);
    cTypeDef* other = root.CreateType("Other", 4, TYPE_FLAG_CLASS);
    cTypeDef* derived = root.CreateType("Derived", 4, TYPE_FLAG_CLASS);
    EXPECT_EQ(derived->GetMembers().GetName(), "Derived");
    EXPECT_EQ(derived->GetMembers().GetPath(), "Derived");

    base->AddField(Int(), "shared", 0, 0);
    other->AddField(Float(), "shared", 0, 0);
    other->AddField(Float(), "onlyOther", 0, 0);

    EXPECT_TRUE(derived->AddBase(base));
    // Adding a base grows the class by the base's size: 4 + 8 = 12.
    EXPECT_EQ(derived->GetSize(), 12u);
    EXPECT_FALSE(derived->AddBase(base));
    EXPECT_TRUE(derived->AddBase(other, false));
    // Adding with false takes the base without growing the class, so the size stays 12.
    EXPECT_EQ(derived->GetSize(), 12u);
    EXPECT_TRUE(derived->IsInheritedFrom(base));
    EXPECT_FALSE(base->IsInheritedFrom(derived));
    EXPECT_EQ(ThrownMessage([&] { base->IsInheritedFrom(nullptr); }),
              "cTypeDef::IsInheritedFrom : NULL-pointer to type\n");

    // Bases in declaration order, depth first.
    EXPECT_EQ(derived->FindMember("shared")->GetType(), Int());
    EXPECT_EQ(derived->FindMember("onlyOther")->GetType(), Float());
    EXPECT_EQ(derived->FindMember("missing"), nullptr);

    // A field at the end grows the class: a reference by the pointer size.
    cVariable* ref = derived->AddField(Int(), "ref", -1, VAR_FLAG_REFERENCE);
    // An offset of -1 appends the field at the current size, 12, and grows the class by
    // kReferenceSize because the field is a reference.
    EXPECT_EQ(ref->GetOffset(), 12u);
    EXPECT_EQ(derived->GetSize(), 12 + kReferenceSize);
    EXPECT_TRUE(ref->HasFlag(VAR_FLAG_MEMBER));
    cVariable* fixed = derived->AddField(Int(), "fixed", 4, 0);
    // A fixed offset inside the existing size places the field there and leaves the size as it is.
    EXPECT_EQ(fixed->GetOffset(), 4u);
    EXPECT_EQ(derived->GetSize(), 12 + kReferenceSize);
    EXPECT_EQ(ThrownMessage([&] { derived->AddField(Int(), "fixed", 0, 0); }),
              "cTypeDef::AddField : failed to add class field");

    cVariable* method = derived->AddMethod("Run", GetBuiltinType(TYPE_VOID), false);
    EXPECT_EQ(method->GetFlags(), 0x62);
    ASSERT_NE(method->GetFunction(), nullptr);
    EXPECT_EQ(method->GetFunction()->GetName(), "Run");
    EXPECT_EQ(derived->GetMembers().FindFunctionDef("Run", false), method->GetFunction());
    // A method name already in use makes AddMethod throw, whatever the return type.
    EXPECT_EQ(ThrownMessage([&] { derived->AddMethod("Run", Int(), false); }), "cTypeDef::AddMethod : NULL pointer");

    cTypeDef* colors = root.CreateType("Colors", 4, TYPE_FLAG_ENUM);
    colors->AddEnumValue("red", 3);
    s32 value = 0;
    // The value is written to the out parameter only when the name is found.
    EXPECT_TRUE(colors->FindEnumValue("red", value));
    EXPECT_EQ(value, 3);
    EXPECT_FALSE(colors->FindEnumValue("blue", value));
}

TEST(ScriptSymbols, PrintLines)
{
    cNamespace root(nullptr);
    cNamespace* inner = root.AddNamespace("a")->AddNamespace("b");
    s32 number = -5;
    f32 real = 1.5f;
    bool flag = true;
    std::string text = "hi";
    s32* pointer = &number;
    u32 typeHandle = Int()->GetHandle();
    cFuncDef* function = root.AllocateFunctionDef("Run", GetBuiltinType(TYPE_VOID), false);

    struct sCase { cNamespace* scope; const char* name; cTypeDef* type; u16 flags; void* data; std::string line; };
    char address[64];
    // A reference prints the address it holds in hex, so the expected text is built from number's
    // address in the same format.
    std::snprintf(address, sizeof(address), "%llx", static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(&number)));
    // The line format is: optional const, the type, & for references, the namespace path, then the
    // name, the value and the size in bytes. Root variables have no path. A float prints four
    // decimals. Type and function values print their names in quotes. void prints no value and
    // size 0. A reference prints its target type's size, 4, not the reference size.
    const sCase cases[] = {
        {&root, "n", Int(), 0, &number, "int n = -5( 4 )\n"},
        {inner, "n", Int(), VAR_FLAG_CONST, &number, "const int a::b::n = -5( 4 )\n"},
        {inner, "f", Float(), 0, &real, "float a::b::f = 1.5000( 4 )\n"},
        {inner, "flag", GetBuiltinType(TYPE_BOOL), 0, &flag, "bool a::b::flag = true( 1 )\n"},
        {inner, "s", GetBuiltinType(TYPE_STRING), 0, &text,
         "string a::b::s = 'hi'( " + std::to_string(kStringSize) + " )\n"},
        {inner, "r", Int(), VAR_FLAG_REFERENCE, &pointer, std::string("int& a::b::r = 0x") + address + "( 4 )\n"},
        {inner, "t", GetBuiltinType(TYPE_TYPE), 0, &typeHandle, "type a::b::t = 'int'( 4 )\n"},
        {inner, "fn", GetBuiltinType(TYPE_FUNCTION), 0, function, "function a::b::fn = 'Run'( 4 )\n"},
        {inner, "v", GetBuiltinType(TYPE_VOID), 0, &number, "void a::b::v( 0 )\n"},
    };
    for (const sCase& c : cases) {
        cVariable* variable = c.scope->AllocateVariable(c.type, c.name, c.flags, c.data);
        EXPECT_EQ(c.scope->FormatVariableInfo(variable), c.line);
    }
    EXPECT_EQ(ThrownMessage([&] { root.PrintVariableInfo(nullptr); }),
              "cNamespace::PrintVariableInfo : NULL-pointer to variable");

    testing::internal::CaptureStdout();
    root.PrintVariables();
    const std::string printed = testing::internal::GetCapturedStdout();
    // PrintVariables starts each line with "| ". The root's own variable comes first, and the
    // nested namespaces' variables are listed too.
    EXPECT_EQ(printed.rfind("| int n = -5( 4 )\n| ", 0), 0u) << printed;
    EXPECT_NE(printed.find("| const int a::b::n = -5( 4 )\n"), std::string::npos);
}
