#pragma once
// The global (uniform) declarations of an HLSL program, read from its text:
// what the compiler drops and a constant table needs - the int and bool base
// types and the initialisers that SetDefaults applies.

#include <string>
#include <string_view>
#include <vector>

namespace quorbel::d3d {

enum class eHlslBaseType
{
    Float,
    Int,
    Bool,
};

struct sHlslGlobal
{
    std::string name;
    eHlslBaseType baseType = eHlslBaseType::Float;
    // The initialiser's values in declaration order (element by element, row
    // by row); empty without an initialiser or with one that is not made of
    // literal numbers, true/false, braces and type constructors.
    std::vector<float> initialiser;
};

// Reads the uniform globals of a program (static and const globals, function
// parameters and struct members are not uniforms of the program).
std::vector<sHlslGlobal> ReadHlslGlobals(std::string_view source);

// The source with the types of int and bool uniform globals replaced by the
// float types of the same shape ("int2" -> "float2"), as Direct3D 9 keeps such
// constants in float registers. Lines stay where they were.
std::string FloatUniformTypes(std::string_view source);

} // namespace quorbel::d3d
