#pragma once
// Reference counting shared by the Direct3D 9 objects.

#include "d3d9.h"

namespace quorbel::d3d {

// Implements AddRef and Release of an interface; the object deletes itself
// when the count reaches zero.
template <class tInterface>
class tRefCounted : public tInterface
{
public:
    ULONG AddRef() override { return ++m_refCount; }
    ULONG Release() override
    {
        const ULONG count = --m_refCount;
        if (count == 0)
            delete this;
        return count;
    }

protected:
    tRefCounted() = default;
    ~tRefCounted() override = default;

private:
    ULONG m_refCount = 1;
};

// Holds a counted reference for as long as it lives (null allowed).
template <class T>
class tComPtr
{
public:
    tComPtr() = default;
    explicit tComPtr(T* object, bool addRef = true) : m_object(object)
    {
        if (m_object && addRef)
            m_object->AddRef();
    }
    tComPtr(const tComPtr& other) : tComPtr(other.m_object) {}
    tComPtr& operator=(const tComPtr& other)
    {
        Reset(other.m_object);
        return *this;
    }
    ~tComPtr() { Reset(nullptr); }

    void Reset(T* object)
    {
        if (object)
            object->AddRef();
        if (m_object)
            m_object->Release();
        m_object = object;
    }
    T* Get() const { return m_object; }
    T* operator->() const { return m_object; }
    explicit operator bool() const { return m_object != nullptr; }

private:
    T* m_object = nullptr;
};

// Hands a new reference to an out parameter.
template <class T, class tOut>
HRESULT ReturnReference(T* object, tOut** out)
{
    if (!out)
        return D3DERR_INVALIDCALL;
    *out = object;
    if (object)
        object->AddRef();
    return D3D_OK;
}

} // namespace quorbel::d3d
