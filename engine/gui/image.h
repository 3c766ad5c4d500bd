/*
 * Declares the picture control: IImage is the interface other code uses, and cImage implements it
 * on top of cControl with one draw handler slot and a held texture.
 */
#pragma once

#include "core/functor.h"
#include "gui/control.h"
#include "gui/event_slots.h"
#include "gui/texture_holder.h"

namespace quorbel::video {
class ITexture;
}

namespace quorbel::gui {

class IImage;

// Image events: 0 draw.
using tImageHandler = cFunctor<void, tTypeList<IImage*>>;

class IImage : public virtual IControl
{
public:
    virtual video::ITexture* GetTexture() const = 0;
    // Null clears the picture.
    virtual void SetTexture(video::ITexture* texture) = 0;
    virtual void SetEventHandler(u32 index, const tImageHandler& handler) = 0;
};

// A picture.
class cImage : public cControl, public virtual IImage
{
public:
    // Only index 0 is a valid handler slot.
    static constexpr u32 kEventCount = 1;

    cImage(const std::string& name, cControl* parent) : cControl(name, parent) {}

    eControlType GetType() const override { return CONTROL_IMAGE; }

    // IImage
    video::ITexture* GetTexture() const override { return m_texture.Get(); }
    // Stored through the holder, which GetTexture reads back.
    void SetTexture(video::ITexture* texture) override { m_texture.Set(texture); }
    void SetEventHandler(u32 index, const tImageHandler& handler) override;

    // cControl
    void Render() override;
    // u8 11 and the control record.
    void Write(IFile* file) override;

private:
    // Render fires slot 0, so the picture is drawn only if a handler is bound there.
    cEventSlots<tImageHandler, kEventCount> m_events;
    cTextureHolder m_texture;
};

} // namespace quorbel::gui
