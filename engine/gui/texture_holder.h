#pragma once

namespace quorbel::video {
class ITexture;
}

namespace quorbel::gui {

// One counted reference to a texture, or none.
class cTextureHolder
{
public:
    cTextureHolder() = default;
    ~cTextureHolder();
    cTextureHolder(const cTextureHolder&) = delete;
    cTextureHolder& operator=(const cTextureHolder&) = delete;

    video::ITexture* Get() const { return m_texture; }
    // The same texture again changes nothing; otherwise the held one is
    // released and a reference to the new one (null: none) is taken.
    void Set(video::ITexture* texture);

private:
    video::ITexture* m_texture = nullptr;
};

} // namespace quorbel::gui
