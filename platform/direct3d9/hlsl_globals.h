#pragma once
// The global (uniform) declarations of an HLSL program, read from its text:
// what the compiler drops and a constant table needs - the int and bool base
// types and the initialisers that SetDefaults applies.

#include <cstddef>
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

// Deepest nesting of brackets, constructors and signs read in an initialiser.
constexpr size_t kMaxHlslNesting = 64;

// Reads the uniform globals of a program (static and const globals, function
// parameters and struct members are not uniforms of the program). An
// initialiser nested deeper than kMaxHlslNesting gives false and an error
// naming its line ("memory(LINE): error: ..."). Linear in the text.
bool ReadHlslGlobals(std::string_view source, std::vector<sHlslGlobal>& globals, std::string& error);

// The source with the types of int and bool uniform globals replaced by the
// float types of the same shape ("int2" -> "float2"), as Direct3D 9 keeps such
// constants in float registers. Lines stay where they were; initialisers are
// not read.
std::string FloatUniformTypes(std::string_view source);

} // namespace quorbel::d3d
