#pragma once

#include <memory>

#include "core/functor.h"
#include "gui/button.h"
#include "gui/control.h"
#include "gui/event_slots.h"

namespace quorbel::gui {

class IScroll;

// Scroll bar events: 0 draw, 1 position changed by the user (a button
// click or a thumb drag).
using tScrollHandler = cFunctor<void, tTypeList<IScroll*>>;

class IScroll : public virtual IControl
{
public:
    virtual void SetEventHandler(u32 index, const tScrollHandler& handler) = 0;
    // The largest value; the position is clamped into the new range.
    virtual void SetRange(f32 range) = 0;
    // Clamped to [0, range]; fires nothing.
    virtual void SetPosition(f32 position) = 0;
    // The amount one button click moves the position.
    virtual void SetStep(f32 step) = 0;
    virtual IButton* GetIncreaseButton() = 0;
    virtual IButton* GetDecreaseButton() = 0;
    virtual IButton* GetThumb() = 0;
    virtual f32 GetRange() const = 0;
    virtual f32 GetPosition() const = 0;
    virtual f32 GetStep() const = 0;
};

// A vertical scroll bar: "decrease" at the top edge (its click adds a
// step), "increase" at the bottom edge (its click takes one away) and a
// thumb between them. The value is kept between 0 and the range; the range
// puts the thumb at the track's start, 0 at its end.
class cScroll : public cControl, public virtual IScroll
{
public:
    static constexpr u32 kEventCount = 2;
    // Height of the two end buttons.
    static constexpr f32 kButtonSize = 16.0f;

    cScroll(const std::string& name, cControl* parent);
    ~cScroll() override;

    eControlType GetType() const override { return CONTROL_SCROLL; }

    // IScroll
    void SetEventHandler(u32 index, const tScrollHandler& handler) override;
    void SetRange(f32 range) override;
    void SetPosition(f32 position) override;
    void SetStep(f32 step) override { m_step = step; }
    IButton* GetIncreaseButton() override { return m_increase.get(); }
    IButton* GetDecreaseButton() override { return m_decrease.get(); }
    IButton* GetThumb() override { return m_thumb.get(); }
    f32 GetRange() const override { return m_range; }
    f32 GetPosition() const override { return m_position; }
    f32 GetStep() const override { return m_step; }

    // IControl: lays out the buttons and the thumb.
    void SetRect(const sRect& rect) override;

    // cControl
    void Update() override;
    void Render() override;
    bool OnMouseDown(const sVector2& cursor) override;
    bool OnMouseUp(const sVector2& cursor) override;
    // u8 9 and the control record.
    void Write(IFile* file) override;
    void DropPress() override;

    // The band the thumb moves in, relative to the scroll bar.
    sRect GetTrack() const;

private:
    void OnIncreaseClicked(IButton* button, const sEventDesc& desc);
    void OnDecreaseClicked(IButton* button, const sEventDesc& desc);
    // Sets the position and reports a change to event 1.
    void MoveTo(f32 position);
    void PlaceThumb();

    cEventSlots<tScrollHandler, kEventCount> m_events;
    std::unique_ptr<cButton> m_increase;
    std::unique_ptr<cButton> m_decrease;
    std::unique_ptr<cThumb> m_thumb;
    f32 m_range = 0.0f;
    f32 m_step = 0.0f;
    f32 m_position = 0.0f;
};

} // namespace quorbel::gui
