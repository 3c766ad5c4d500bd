/*
 * Declares the interface of a renderer's shader program. It is reference counted through AddRef
 * and Release, takes uniform values by name, is compiled, and is bound for use. The shader cache
 * calls CompileShader only after it has set the program's sources.
 */
#pragma once

#include <string>

#include "core/math.h"

namespace quorbel::video {

// A vertex and a pixel program with named uniforms.
class IShader
{
public:
    virtual ~IShader() = default;
    virtual void Release() = 0;
    virtual void AddRef() = 0;
    virtual const std::string& GetName() = 0;
    // Each fixed-size setter has one overload taking a math type and one taking a plain float
    // array of the matching length.
    virtual bool SetUniform2(const std::string& name, const sVector2& value) = 0;
    virtual bool SetUniform2(const std::string& name, const float value[2]) = 0;
    virtual bool SetUniform3(const std::string& name, const sVector3& value) = 0;
    virtual bool SetUniform3(const std::string& name, const float value[3]) = 0;
    virtual bool SetUniform4(const std::string& name, const sVector4& value) = 0;
    virtual bool SetUniform4(const std::string& name, const float value[4]) = 0;
    virtual bool SetUniform1f(const std::string& name, float value) = 0;
    virtual bool SetUniform1i(const std::string& name, int value) = 0;
    // The raw overload takes the matrix as 16 floats.
    virtual bool SetUniformMatrix(const std::string& name, const sMatrix4& value) = 0;
    virtual bool SetUniformMatrix(const std::string& name, const float value[16]) = 0;
    virtual bool SetUniform1fv(const std::string& name, const float* values, int count) = 0;
    virtual bool SetUniform2fv(const std::string& name, const float* values, int count) = 0;
    virtual bool SetUniform3fv(const std::string& name, const float* values, int count) = 0;
    virtual bool SetUniform4fv(const std::string& name, const float* values, int count) = 0;
    virtual void CompileShader() = 0;
    virtual void Bind() = 0;
    virtual void Unbind() = 0;
};

} // namespace quorbel::video
