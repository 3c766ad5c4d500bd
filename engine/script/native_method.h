#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/types.h"
#include "script/type_def.h"

namespace quorbel::script {

// The script-side shape of a C++ parameter or result.
enum class eNativeKind : u8
{
    Void,
    Bool,
    Int,
    Float,
    String,
    Other, // a class or enum, reachable only by reference
};

struct sNativeParam
{
    eNativeKind kind;
    bool reference;
};

// A host method (or function) callable from the machine. Invoke decodes the
// arguments from the data stack by their script sizes (bool 1 byte, int and
// float 4, references kReferenceSize) and writes a bool, int or float result,
// returned by value or by reference, into result (for a string or an object
// returned by reference, its address).
class cNativeMethod
{
public:
    virtual ~cNativeMethod() = default;

    virtual void Invoke(void* object, const u8* arguments, u8* result) const = 0;
    virtual bool IsMethod() const = 0;

    const std::vector<sNativeParam>& GetParams() const { return m_params; }
    sNativeParam GetResult() const { return m_result; }
    // Bytes the arguments take on the data stack.
    u32 GetArgumentBytes() const;
    // The alignment the object of a method needs (1 for a free function).
    u32 GetObjectAlignment() const { return m_objectAlignment; }
    // A method that leaves its object alone (a const member function).
    bool IsConst() const { return m_const; }

protected:
    std::vector<sNativeParam> m_params;
    sNativeParam m_result{eNativeKind::Void, false};
    u32 m_objectAlignment = 1;
    bool m_const = false;
};

// Size of a result written by a native call: enough for a reference.
constexpr u32 kNativeResultSize = kReferenceSize;

namespace native_detail {

template <class T>
constexpr eNativeKind KindOf()
{
    using U = std::remove_cvref_t<std::remove_pointer_t<std::remove_cvref_t<T>>>;
    if constexpr (std::is_void_v<U>)
        return eNativeKind::Void;
    else if constexpr (std::is_same_v<U, bool>)
        return eNativeKind::Bool;
    else if constexpr (std::is_same_v<U, s32>)
        return eNativeKind::Int;
    else if constexpr (std::is_same_v<U, f32>)
        return eNativeKind::Float;
    else if constexpr (std::is_same_v<U, std::string>)
        return eNativeKind::String;
    else
        return eNativeKind::Other;
}

template <class T>
constexpr bool IsByReference()
{
    return std::is_reference_v<T> || std::is_pointer_v<T>;
}

template <class T>
constexpr sNativeParam ParamOf()
{
    constexpr sNativeParam param{KindOf<T>(), IsByReference<T>()};
    static_assert(param.reference || param.kind == eNativeKind::Bool || param.kind == eNativeKind::Int ||
                      param.kind == eNativeKind::Float || param.kind == eNativeKind::Void,
                  "script natives take and return bool, int, float or references");
    return param;
}

template <class T>
constexpr u32 StackSize()
{
    if constexpr (IsByReference<T>())
        return kReferenceSize;
    else if constexpr (std::is_same_v<std::remove_cv_t<T>, bool>)
        return 1;
    else
        return 4;
}

template <class... A>
constexpr std::array<u32, sizeof...(A)> StackOffsets()
{
    std::array<u32, sizeof...(A)> offsets{};
    constexpr u32 sizes[] = {StackSize<A>()..., 0};
    u32 offset = 0;
    for (std::size_t i = 0; i < sizeof...(A); ++i) {
        offsets[i] = offset;
        offset += sizes[i];
    }
    return offsets;
}

[[noreturn]] void ThrowMisalignedObject();

// The aligned copies of one call's bool, int and float arguments that lie
// at misaligned addresses (frames and script memory pack such values). An
// argument that names a place already copied shares that copy, so writes
// through either are kept; each copy is written back when the call is over.
// Objects are never copied: script storage aligns them.
template <std::size_t N>
class cCopies
{
public:
    cCopies() = default;
    cCopies(const cCopies&) = delete;
    cCopies& operator=(const cCopies&) = delete;
    ~cCopies()
    {
        for (std::size_t i = 0; i < m_count; ++i)
            std::memcpy(m_entries[i].original, m_entries[i].copy, m_entries[i].size);
    }

    // at itself when it is aligned for T (or null), else its copy.
    template <class T>
    T* Place(T* at)
    {
        using U = std::remove_cv_t<T>;
        if (!at || reinterpret_cast<std::uintptr_t>(at) % alignof(U) == 0)
            return at;
        if constexpr (!std::is_arithmetic_v<U>) {
            ThrowMisalignedObject();
        } else {
            static_assert(sizeof(U) <= sizeof(sEntry::copy), "scalar arguments are small");
            void* original = const_cast<U*>(at);
            for (std::size_t i = 0; i < m_count; ++i)
                if (m_entries[i].original == original && m_entries[i].size == sizeof(U))
                    return std::launder(reinterpret_cast<U*>(m_entries[i].copy));
            sEntry& entry = m_entries[m_count++];
            entry.original = original;
            entry.size = sizeof(U);
            std::memcpy(entry.copy, original, sizeof(U));
            return std::launder(reinterpret_cast<U*>(entry.copy));
        }
    }

private:
    struct sEntry
    {
        void* original;
        std::size_t size;
        alignas(8) unsigned char copy[8];
    };
    std::array<sEntry, N> m_entries{};
    std::size_t m_count = 0;
};

template <class T>
T* DecodeAddress(const u8* at)
{
    T* pointer = nullptr;
    std::memcpy(&pointer, at, sizeof(pointer));
    return pointer;
}

// Where an argument lies on the data stack, and the call's copies.
template <class Copies>
struct sSource
{
    const u8* at;
    Copies* copies;
};

// One argument decoded from the data stack, alive for the call.
template <class T>
class cArgument
{
public:
    template <class Copies>
    explicit cArgument(const sSource<Copies>& source)
    {
        if constexpr (std::is_same_v<std::remove_cv_t<T>, bool>)
            m_value = *source.at != 0;
        else
            std::memcpy(&m_value, source.at, sizeof(m_value));
    }
    cArgument(const cArgument&) = delete;
    cArgument& operator=(const cArgument&) = delete;

    T Get() const { return m_value; }

private:
    std::remove_cv_t<T> m_value{};
};

template <class T>
class cArgument<T&>
{
public:
    template <class Copies>
    explicit cArgument(const sSource<Copies>& source)
        : m_target(source.copies->Place(DecodeAddress<T>(source.at)))
    {
    }

    T& Get() { return *m_target; }

private:
    T* m_target;
};

template <class T>
class cArgument<T*>
{
public:
    template <class Copies>
    explicit cArgument(const sSource<Copies>& source)
        : m_target(source.copies->Place(DecodeAddress<T>(source.at)))
    {
    }

    T* Get() { return m_target; }

private:
    T* m_target;
};

template <class V>
void Encode(u8* result, const V& value)
{
    if constexpr (std::is_same_v<std::remove_cv_t<V>, bool>)
        *result = value ? 1 : 0;
    else
        std::memcpy(result, &value, sizeof(value));
}

[[noreturn]] void ThrowNullResult();

template <class R>
auto* AddressOfResult(R&& value)
{
    if constexpr (std::is_pointer_v<std::remove_reference_t<R>>)
        return value;
    else
        return &value;
}

// A bool, int or float result is stored as its value, also when the
// method returns it by reference; a string or an object by reference is
// stored as its address.
template <class R, class F>
void CallAndStore(u8* result, F&& call)
{
    if constexpr (std::is_void_v<R>) {
        call();
    } else if constexpr (IsByReference<R>()) {
        const auto* address = AddressOfResult<R>(call());
        constexpr eNativeKind kind = KindOf<R>();
        if constexpr (kind == eNativeKind::Bool || kind == eNativeKind::Int || kind == eNativeKind::Float) {
            if (!address)
                ThrowNullResult();
            Encode(result, *address);
        } else {
            const void* pointer = address;
            std::memcpy(result, &pointer, sizeof(pointer));
        }
    } else {
        Encode(result, call());
    }
}

template <class R, class... A>
void FillSignature(std::vector<sNativeParam>& params, sNativeParam& result)
{
    params = {ParamOf<A>()...};
    result = ParamOf<R>();
}

} // namespace native_detail

// A member function of C, called on the object the machine passes.
template <class C, class F, class R, class... A>
class cNativeMemberCall : public cNativeMethod
{
public:
    explicit cNativeMemberCall(F function) : m_function(function)
    {
        native_detail::FillSignature<R, A...>(m_params, m_result);
        m_objectAlignment = alignof(C);
        m_const = std::is_const_v<C>;
    }

    bool IsMethod() const override { return true; }

    void Invoke(void* object, const u8* arguments, u8* result) const override
    {
        InvokeWith(static_cast<C*>(object), arguments, result, std::index_sequence_for<A...>{});
    }

private:
    template <std::size_t... I>
    void InvokeWith(C* object, [[maybe_unused]] const u8* arguments, u8* result, std::index_sequence<I...>) const
    {
        [[maybe_unused]] constexpr auto offsets = native_detail::StackOffsets<A...>();
        const F function = m_function;
        // Every caller's object is checked here, before it is used as a C.
        if (reinterpret_cast<std::uintptr_t>(object) % alignof(C) != 0)
            native_detail::ThrowMisalignedObject();
        using tCopies = native_detail::cCopies<sizeof...(A)>;
        [[maybe_unused]] tCopies copies;
        [[maybe_unused]] std::tuple<native_detail::cArgument<A>...> decoded{
            native_detail::sSource<tCopies>{arguments + offsets[I], &copies}...};
        native_detail::CallAndStore<R>(result, [&]() -> R {
            return (object->*function)(std::get<I>(decoded).Get()...);
        });
    }

    F m_function;
};

// A free function.
template <class R, class... A>
class cNativeFreeCall : public cNativeMethod
{
public:
    explicit cNativeFreeCall(R (*function)(A...)) : m_function(function)
    {
        native_detail::FillSignature<R, A...>(m_params, m_result);
    }

    bool IsMethod() const override { return false; }

    void Invoke(void*, const u8* arguments, u8* result) const override
    {
        InvokeWith(arguments, result, std::index_sequence_for<A...>{});
    }

private:
    template <std::size_t... I>
    void InvokeWith([[maybe_unused]] const u8* arguments, u8* result, std::index_sequence<I...>) const
    {
        [[maybe_unused]] constexpr auto offsets = native_detail::StackOffsets<A...>();
        using tCopies = native_detail::cCopies<sizeof...(A)>;
        [[maybe_unused]] tCopies copies;
        [[maybe_unused]] std::tuple<native_detail::cArgument<A>...> decoded{
            native_detail::sSource<tCopies>{arguments + offsets[I], &copies}...};
        native_detail::CallAndStore<R>(result, [&]() -> R { return m_function(std::get<I>(decoded).Get()...); });
    }

    R (*m_function)(A...);
};

// Wraps a C++ member or free function for registration.
template <class C, class R, class... A>
std::unique_ptr<cNativeMethod> NativeMethod(R (C::*function)(A...))
{
    return std::make_unique<cNativeMemberCall<C, R (C::*)(A...), R, A...>>(function);
}

template <class C, class R, class... A>
std::unique_ptr<cNativeMethod> NativeMethod(R (C::*function)(A...) const)
{
    return std::make_unique<cNativeMemberCall<const C, R (C::*)(A...) const, R, A...>>(function);
}

template <class R, class... A>
std::unique_ptr<cNativeMethod> NativeFunction(R (*function)(A...))
{
    return std::make_unique<cNativeFreeCall<R, A...>>(function);
}

// True when a C++ parameter can take a script value of this type and mark.
bool NativeParamMatches(const sNativeParam& param, const cTypeDef* type, bool reference);
// A declared "void" result accepts any C++ result (it is dropped).
bool NativeResultMatches(const sNativeParam& result, const cTypeDef* type, bool reference);

} // namespace quorbel::script
