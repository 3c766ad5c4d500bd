/*
 * Builds a horizontal slider around one thumb that it owns. When the thumb is dragged within the
 * band from GetTrack, its place is read back as a position and reported as event 1. SetPosition
 * and SetRange store their values as given and only move the thumb, so neither clamps nor fires
 * anything.
 */
#include "gui/slider.h"

#include <new>

#include "core/exception.h"
#include "core/log.h"
#include "gui/child_input.h"
#include "gui/painter_source.h"
#include "gui/record_io.h"

namespace quorbel::gui {

cSlider::cSlider(const std::string& name, cControl* parent) : cControl(name, parent)
{
    try {
        m_thumb = std::make_unique<cThumb>("thumb", this);
    } catch (const std::bad_alloc&) {
        ThrowException("cSlider::cSlider : failed to allocate memory for slider thumb");
    }
    m_thumb->SetHorizontal(true);
    BindPainter(m_thumb.get(), PAINTER_SLIDER_THUMB);
}

cSlider::~cSlider() = default;

void cSlider::SetEventHandler(u32 index, const tSliderHandler& handler)
{
    if (!m_events.Set(index, handler))
        LogError("cSlider( %s )::SetEventHandler : invalid event index %d\n", GetName(false).c_str(),
                 static_cast<int>(index));
}

void cSlider::SetRange(f32 range)
{
    m_range = range;
    PlaceThumb();
}

void cSlider::SetPosition(f32 position)
{
    m_position = position;
    // Keeping the last reported value in step means that a later drag landing on this same value
    // fires nothing.
    m_lastPosition = position;
    PlaceThumb();
}

void cSlider::PlaceThumb()
{
    m_thumb->SetThumbPosition(GetTrack(), m_position, m_range);
}

void cSlider::SetRect(const sRect& rect)
{
    cControl::SetRect(rect);
    PlaceThumb();
}

sRect cSlider::GetTrack() const
{
    sRect own, thumb;
    GetRect(own, false);
    m_thumb->GetRect(thumb, false);
    const f32 thumbHeight = thumb.bottom - thumb.top;
    // A slider height of 30 and a thumb height of 10 give a middle of 15 and a band from y 10 to y
    // 20 across the full width.
    const f32 middle = (own.bottom - own.top) * 0.5f;
    return sRect(0.0f, middle - thumbHeight * 0.5f, own.right - own.left, middle + thumbHeight * 0.5f);
}

void cSlider::Update()
{
    cControl::Update();
    if (!IsLive(*m_thumb))
        return;
    const sRect track = GetTrack();
    m_thumb->Update();
    if (!m_thumb->DragWithin(track))
        return;
    f32 position = m_position;
    // A change is judged against the last value that was reported or set, not against the position
    // at the start of this drag.
    if (m_thumb->ReadThumbPosition(track, m_range, position) && position != m_lastPosition) {
        m_position = position;
        m_lastPosition = position;
        m_events.Fire(1, static_cast<ISlider*>(this), MakeEventDesc());
    }
}

void cSlider::Render()
{
    m_events.Fire(0, static_cast<ISlider*>(this), MakeEventDesc());
    // Event 0 goes first, so its drawing lies beneath the thumb.
    RenderVisible({m_thumb.get()});
}

bool cSlider::OnMouseDown(const sVector2& cursor)
{
    return CompoundMouseDown(*this, {m_thumb.get()}, cursor);
}

bool cSlider::OnMouseUp(const sVector2& cursor)
{
    return CompoundMouseUp(*this, {m_thumb.get()}, cursor);
}

void cSlider::Write(IFile* file)
{
    WriteRecordValue(file, static_cast<u8>(CONTROL_SLIDER), "cSlider::Write");
    cControl::Write(file);
}

void cSlider::DropPress()
{
    cControl::DropPress();
    // The thumb is cleared as well, so no press outlives the slider's own.
    m_thumb->DropPress();
}

} // namespace quorbel::gui
