/*
 * A 2D texture double with a name, size and type fixed at construction. It counts AddRef and
 * Release calls in a public field. Its setters do nothing, getters for filtration and similar
 * settings return 0, and data updates and reads report failure.
 */
#pragma once
// A texture that only counts its references. Header-only: the test support
// library does not link the video library.

#include <string>
#include <utility>
#include <vector>

#include "video/texture.h"

namespace quorbeltest {

class cFakeTexture : public quorbel::video::ITexture2D
{
public:
    using u8 = quorbel::u8;
    using u32 = quorbel::u32;

    // The defaults give a 1 by 1 texture named "fake" of type 1.
    explicit cFakeTexture(std::string name = "fake", u32 width = 1, u32 height = 1, int type = 1)
        : m_name(std::move(name)), m_width(width), m_height(height), m_type(type)
    {
    }

    void SetName(std::string name) { m_name = std::move(name); }

    // Starts at one for the creator. Release never frees the texture, so the count can reach zero
    // or go below it, and tests check the balance through this field.
    int references = 1;

    quorbel::video::ITexture* AddRef() override
    {
        ++references;
        return this;
    }
    void Release() override { --references; }
    void SetFiltration(int) override {}
    void SetAnisotropy(int) override {}
    void SetReserved(int) override {}
    void SetClamp(int) override {}
    int GetType() override { return m_type; }
    int GetFiltration() override { return 0; }
    int GetAnisotropy() override { return 0; }
    int GetReserved() override { return 0; }
    int GetClamp() override { return 0; }
    int GetReservedQuery() override { return 0; }
    const std::string& GetName() override { return m_name; }
    u32 GetWidth() override { return m_width; }
    u32 GetHeight() override { return m_height; }
    bool UpdateData(u32, u32, u32, u32, const u8*) override { return false; }
    bool ReadData(std::vector<u8>&) override { return false; }
    void Create() override {}
    void Bind(int) override {}
    u32 GetMemoryUsage() override { return 0; }

private:
    std::string m_name;
    u32 m_width;
    u32 m_height;
    int m_type;
};

} // namespace quorbeltest
