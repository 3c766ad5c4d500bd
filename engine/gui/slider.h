#pragma once

#include <memory>

#include "core/functor.h"
#include "gui/button.h"
#include "gui/control.h"
#include "gui/event_slots.h"

namespace quorbel::gui {

class ISlider;

// Slider events: 0 draw, 1 value changed by dragging the thumb.
using tSliderHandler = cFunctor<void, tTypeList<ISlider*, const sEventDesc&>>;

class ISlider : public virtual IControl
{
public:
    // The range puts the thumb at the left end, 0 at the right end.
    virtual void SetRange(f32 range) = 0;
    // Stored as given (not clamped); fires nothing.
    virtual void SetPosition(f32 position) = 0;
    // Stored only.
    virtual void SetStep(f32 step) = 0;
    virtual void SetEventHandler(u32 index, const tSliderHandler& handler) = 0;
    virtual f32 GetRange() const = 0;
    virtual f32 GetPosition() const = 0;
    virtual f32 GetStep() const = 0;
    virtual IButton* GetThumb() = 0;
};

// A horizontal slider: a thumb dragged along a band as high as the thumb,
// centred in the slider.
class cSlider : public cControl, public virtual ISlider
{
public:
    static constexpr u32 kEventCount = 2;

    cSlider(const std::string& name, cControl* parent);
    ~cSlider() override;

    eControlType GetType() const override { return CONTROL_SLIDER; }

    // ISlider
    void SetRange(f32 range) override;
    void SetPosition(f32 position) override;
    void SetStep(f32 step) override { m_step = step; }
    void SetEventHandler(u32 index, const tSliderHandler& handler) override;
    f32 GetRange() const override { return m_range; }
    f32 GetPosition() const override { return m_position; }
    f32 GetStep() const override { return m_step; }
    IButton* GetThumb() override { return m_thumb.get(); }

    // IControl: the thumb follows the new track.
    void SetRect(const sRect& rect) override;

    // cControl
    void Update() override;
    void Render() override;
    bool OnMouseDown(const sVector2& cursor) override;
    bool OnMouseUp(const sVector2& cursor) override;
    // u8 14 and the control record.
    void Write(IFile* file) override;
    void DropPress() override;

    // The band the thumb moves in, relative to the slider.
    sRect GetTrack() const;

private:
    void PlaceThumb();

    std::unique_ptr<cThumb> m_thumb;
    cEventSlots<tSliderHandler, kEventCount> m_events;
    f32 m_range = 0.0f;
    f32 m_step = 0.0f;
    f32 m_position = 0.0f;
    f32 m_lastPosition = 0.0f;
};

} // namespace quorbel::gui
