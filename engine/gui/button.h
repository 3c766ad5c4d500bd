#pragma once

#include <string>

#include "core/functor.h"
#include "gui/control.h"
#include "gui/event_slots.h"
#include "gui/texture_holder.h"

namespace quorbel::video {
class ITexture;
}

namespace quorbel::gui {

class IButton;

// Button events: 0 draw, 1 click, 2 hover, 3 dragged.
using tButtonHandler = cFunctor<void, tTypeList<IButton*, const sEventDesc&>>;

class IButton : public virtual IControl
{
public:
    virtual const std::string& GetCaption() const = 0;
    virtual video::ITexture* GetTexture() const = 0;
    virtual void SetCaption(const std::string& caption) = 0;
    // Null clears the picture.
    virtual void SetTexture(video::ITexture* texture) = 0;
    virtual void SetEventHandler(u32 index, const tButtonHandler& handler) = 0;
    virtual void SetToggleMode(bool toggleMode) = 0;
    virtual void SetToggled(bool toggled) = 0;
    virtual bool IsToggleMode() const = 0;
};

// A push button; every click flips its toggled state, and in toggle mode a
// toggled button is drawn down.
class cButton : public cControl, public virtual IButton
{
public:
    static constexpr u32 kEventCount = 4;

    cButton(const std::string& name, cControl* parent);
    ~cButton() override;

    eControlType GetType() const override { return CONTROL_BUTTON; }

    // IButton
    const std::string& GetCaption() const override { return m_caption; }
    video::ITexture* GetTexture() const override { return m_texture.Get(); }
    void SetCaption(const std::string& caption) override { m_caption = caption; }
    void SetTexture(video::ITexture* texture) override { m_texture.Set(texture); }
    void SetEventHandler(u32 index, const tButtonHandler& handler) override;
    void SetToggleMode(bool toggleMode) override { m_toggleMode = toggleMode ? 1 : 0; }
    void SetToggled(bool toggled) override { m_toggled = toggled ? 1 : 0; }
    bool IsToggleMode() const override { return m_toggleMode != 0; }
    bool IsToggled() const { return m_toggled != 0; }

    // cControl
    void Update() override;
    void Render() override;
    bool OnHover() override;
    void OnClick() override;
    void OnDrag() override;
    // u8 3, the control record, caption, toggled, toggle mode.
    void Write(IFile* file) override;
    // The same after the type byte.
    void Read(IFile* file) override;

    // State bit "down" when toggle mode and toggled are both set.
    void ApplyToggleState();

private:
    void Fire(u32 index);

    cEventSlots<tButtonHandler, kEventCount> m_events;
    std::string m_caption;
    cTextureHolder m_texture;
    u8 m_toggled = 0;
    u8 m_toggleMode = 0;
};

// The thumb of a scroll bar or slider: a button that moves along one axis.
class cThumb : public cButton
{
public:
    cThumb(const std::string& name, cControl* parent) : cButton(name, parent) {}

    bool IsHorizontal() const { return m_horizontal; }
    void SetHorizontal(bool horizontal) { m_horizontal = horizontal; }
    // Places the thumb on the track (relative to the owner) for position p
    // of range R: the value R with the thumb at the track's start, 0 with
    // it at the track's end. The thumb keeps its length; the other axis is
    // unchanged. A range of 0, or a track no longer than the thumb, puts
    // it at the start.
    void SetThumbPosition(const sRect& track, f32 position, f32 range);
    // The value the thumb's place stands for (the inverse of
    // SetThumbPosition, clamped to [0, R]); false, with position left
    // alone, when the track leaves the thumb no room to move.
    bool ReadThumbPosition(const sRect& track, f32 range, f32& position) const;
    // One frame's drag while pressed, then the thumb is pushed back inside
    // the track (at its start when it is longer than the track). True when
    // it moved along its axis.
    bool DragWithin(const sRect& track);

private:
    bool m_horizontal = false;
};

} // namespace quorbel::gui
