/*
 * Builds copyable delegates whose argument types are given as a nested type list. sTypeListToPack
 * flattens that list into a pack, and cFunctorImpl declares Invoke and Clone over the pack.
 * cMethodHandler implements it for member functions and cFunctionHandler for free functions.
 * cFunctor owns one heap body: it clones the body on copy, takes it on move and deletes it on
 * destruction, and calling an empty cFunctor returns a default result.
 */
#pragma once

#include <functional>
#include <type_traits>
#include <utility>

namespace quorbel {

// Argument lists are written as type lists: sTypeList<A, sTypeList<B, sNullType>>.
struct sNullType
{
};

template <class Head, class Tail>
struct sTypeList
{
    using tHead = Head;
    using tTail = Tail;
};

// tTypeList<A, B> is sTypeList<A, sTypeList<B, sNullType>>.
template <class... Types>
struct sMakeTypeList;
template <>
struct sMakeTypeList<>
{
    using type = sNullType;
};
template <class Head, class... Rest>
struct sMakeTypeList<Head, Rest...>
{
    using type = sTypeList<Head, typename sMakeTypeList<Rest...>::type>;
};
template <class... Types>
using tTypeList = typename sMakeTypeList<Types...>::type;

namespace detail {

template <class... Types>
struct sPack
{
};

template <class TList, class... Done>
struct sTypeListToPack;
template <class... Done>
struct sTypeListToPack<sNullType, Done...>
{
    using type = sPack<Done...>;
};
// Appends Head after the types already moved, which keeps their order: tTypeList<int, float> is
// sTypeList<int, sTypeList<float, sNullType>>, and it becomes sPack<int, float> once sNullType is
// reached.
template <class Head, class Tail, class... Done>
struct sTypeListToPack<sTypeList<Head, Tail>, Done...>
{
    using type = typename sTypeListToPack<Tail, Done..., Head>::type;
};

// For void it returns nothing, otherwise a value-initialised R, so an empty int delegate returns 0
// and an empty pointer delegate returns null.
template <class R>
R DefaultResult()
{
    if constexpr (!std::is_void_v<R>)
        return R{};
}

} // namespace detail

// The body a delegate owns: invoke and clone.
template <class R, class TList, class Pack = typename detail::sTypeListToPack<TList>::type>
class cFunctorImpl;

// The primary template defaults its Pack argument, so cFunctorImpl<R, TList> as written by users
// resolves to this specialisation.
template <class R, class TList, class... Args>
class cFunctorImpl<R, TList, detail::sPack<Args...>>
{
public:
    virtual ~cFunctorImpl() = default;
    virtual R Invoke(Args... args) = 0;
    virtual cFunctorImpl* Clone() const = 0;
};

// Binds an object and one of its member functions.
template <class Functor, class Object, class Method, class Pack = typename Functor::tPack>
class cMethodHandler;

template <class Functor, class Object, class Method, class... Args>
class cMethodHandler<Functor, Object, Method, detail::sPack<Args...>> : public Functor::tImpl
{
public:
    using tResult = typename Functor::tResult;

    cMethodHandler(Object* object, Method method) : m_object(object), m_method(method) {}

    tResult Invoke(Args... args) override
    {
        // The static_cast lets a member whose return type converts to the delegate's result be
        // bound, and for a void delegate it simply discards the value.
        return static_cast<tResult>(std::invoke(m_method, m_object, std::forward<Args>(args)...));
    }
    cMethodHandler* Clone() const override { return new cMethodHandler(*this); }

private:
    // The object is neither owned nor tracked, so it must outlive every copy of the delegate,
    // clones included.
    Object* m_object;
    Method m_method;
};

// Binds a free function (or a static member function).
template <class Functor, class Function, class Pack = typename Functor::tPack>
class cFunctionHandler;

template <class Functor, class Function, class... Args>
class cFunctionHandler<Functor, Function, detail::sPack<Args...>> : public Functor::tImpl
{
public:
    using tResult = typename Functor::tResult;

    explicit cFunctionHandler(Function function) : m_function(function) {}

    tResult Invoke(Args... args) override
    {
        return static_cast<tResult>(std::invoke(m_function, std::forward<Args>(args)...));
    }
    cFunctionHandler* Clone() const override { return new cFunctionHandler(*this); }

private:
    Function m_function;
};

// A copyable delegate. Copies clone the body; an empty delegate (no body)
// returns a default-constructed result when called.
template <class R, class TList = sNullType, class Pack = typename detail::sTypeListToPack<TList>::type>
class cFunctor;

template <class R, class TList, class... Args>
class cFunctor<R, TList, detail::sPack<Args...>>
{
public:
    using tResult = R;
    using tArguments = TList;
    using tPack = detail::sPack<Args...>;
    using tImpl = cFunctorImpl<R, TList>;

    cFunctor() = default;
    // Takes ownership of the body.
    explicit cFunctor(tImpl* impl) : m_impl(impl) {}

    // A null object or member gives an empty delegate.
    template <class Object, class Method>
        requires std::is_member_function_pointer_v<Method>
    cFunctor(Object* object, Method method)
        : m_impl(object && method ? new cMethodHandler<cFunctor, Object, Method>(object, method) : nullptr)
    {
    }

    // A free function; null gives an empty delegate.
    template <class Function>
        requires std::is_pointer_v<Function> && std::is_function_v<std::remove_pointer_t<Function>>
    cFunctor(Function function)
        : m_impl(function ? new cFunctionHandler<cFunctor, Function>(function) : nullptr)
    {
    }

    // Deep copy: each copy clones its own body, so destroying one copy never frees the body of
    // another.
    cFunctor(const cFunctor& other) : m_impl(other.m_impl ? other.m_impl->Clone() : nullptr) {}
    cFunctor(cFunctor&& other) noexcept : m_impl(std::exchange(other.m_impl, nullptr)) {}
    ~cFunctor() { delete m_impl; }

    // Copy-and-swap: the parameter is copied or moved in and swapped, and the old body is deleted
    // when the parameter goes out of scope. This also covers self-assignment.
    cFunctor& operator=(cFunctor other) noexcept
    {
        std::swap(m_impl, other.m_impl);
        return *this;
    }

    R operator()(Args... args) const
    {
        if (!m_impl)
            return detail::DefaultResult<R>();
        return m_impl->Invoke(std::forward<Args>(args)...);
    }

    bool IsEmpty() const { return m_impl == nullptr; }
    explicit operator bool() const { return m_impl != nullptr; }

    // The pointer is non-owning and stays valid only while this delegate keeps the same body.
    const tImpl* GetImpl() const { return m_impl; }

private:
    tImpl* m_impl = nullptr;
};

} // namespace quorbel
