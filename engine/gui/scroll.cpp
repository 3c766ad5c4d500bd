/*
 * Builds a vertical scroll bar from two end buttons and a draggable thumb, all owned by the bar
 * and parented to it. Button clicks and thumb drags both change the shared position. SetPosition
 * clamps that position to [0, range], and PlaceThumb turns it into a thumb placement along the
 * band returned by GetTrack. Only changes made by the user fire event 1; SetPosition and SetRange
 * fire nothing. The thumb lands in the right place only after SetRect has laid things out, since
 * the track comes from the current rects of the bar and its end buttons.
 */
#include "gui/scroll.h"

#include <new>

#include "core/engine.h"
#include "core/exception.h"
#include "core/log.h"
#include "gui/child_input.h"
#include "gui/painter_source.h"
#include "gui/record_io.h"
#include "video/renderer.h"
#include "video/texture.h"

namespace quorbel::gui {

namespace {

// Gives the button the picture from the file; without a renderer, or when
// the file does not load, the button keeps none.
void LoadPicture(cButton& button, const char* file)
{
    if (!g_pRenderer)
        return;
    if (video::ITexture* texture = g_pRenderer->CreateTexture(file)) {
        button.SetTexture(texture);
        // The reference returned by CreateTexture is released once the button has been handed the
        // texture.
        texture->Release();
    }
}

} // namespace

cScroll::cScroll(const std::string& name, cControl* parent) : cControl(name, parent)
{
    // An allocation failure becomes a cException naming the constructor instead of escaping as
    // std::bad_alloc.
    try {
        m_increase = std::make_unique<cButton>("increase", this);
        m_decrease = std::make_unique<cButton>("decrease", this);
        m_thumb = std::make_unique<cThumb>("thumb", this);
    } catch (const std::bad_alloc&) {
        ThrowException("cScroll::cScroll : failed to allocate memory for scroll buttons");
    }
    m_thumb->SetHorizontal(false);

    m_increase->SetEventHandler(1, tButtonHandler(this, &cScroll::OnIncreaseClicked));
    BindPainter(m_increase.get(), PAINTER_SMALL_BUTTON);
    LoadPicture(*m_increase, "data/textures/gui/default/Up.tga");

    m_decrease->SetEventHandler(1, tButtonHandler(this, &cScroll::OnDecreaseClicked));
    BindPainter(m_decrease.get(), PAINTER_SMALL_BUTTON);
    LoadPicture(*m_decrease, "data/textures/gui/default/Down.tga");

    BindPainter(m_thumb.get(), PAINTER_SMALL_BUTTON);
}

cScroll::~cScroll() = default;

void cScroll::SetEventHandler(u32 index, const tScrollHandler& handler)
{
    if (!m_events.Set(index, handler))
        LogError("cScroll( %s )::SetEventHandler : invalid event index %d\n", GetName(false).c_str(),
                 static_cast<int>(index));
}

void cScroll::SetRange(f32 range)
{
    m_range = range;
    // Reclamps the existing position: a position of 8 with a new range of 5 becomes 5.
    SetPosition(m_position);
}

void cScroll::SetPosition(f32 position)
{
    if (position > m_range)
        position = m_range;
    if (position < 0.0f)
        position = 0.0f;
    m_position = position;
    PlaceThumb();
}

void cScroll::MoveTo(f32 position)
{
    const f32 previous = m_position;
    SetPosition(position);
    // Compared after clamping, so a click at either end fires nothing: position 0 with a target of
    // -3 clamps back to 0.
    if (m_position != previous)
        m_events.Fire(1, static_cast<IScroll*>(this));
}

void cScroll::PlaceThumb()
{
    m_thumb->SetThumbPosition(GetTrack(), m_position, m_range);
}

void cScroll::OnIncreaseClicked(IButton*, const sEventDesc&)
{
    if (m_position > 0.0f)
        MoveTo(m_position - m_step);
}

void cScroll::OnDecreaseClicked(IButton*, const sEventDesc&)
{
    if (m_position < m_range)
        MoveTo(m_position + m_step);
}

void cScroll::SetRect(const sRect& rect)
{
    cControl::SetRect(rect);
    const f32 width = rect.right - rect.left;
    const f32 height = rect.bottom - rect.top;
    // With width 20 and height 100, decrease spans y 0 to 16 and increase spans y 84 to 100. The
    // thumb starts at y 16 to 32 until PlaceThumb moves it.
    m_decrease->SetRect(sRect(0.0f, 0.0f, width, kButtonSize));
    m_increase->SetRect(sRect(0.0f, height - kButtonSize, width, height));
    m_thumb->SetRect(sRect(0.0f, kButtonSize, width, 2.0f * kButtonSize));
    PlaceThumb();
}

sRect cScroll::GetTrack() const
{
    sRect own, decrease, increase;
    GetRect(own, false);
    m_decrease->GetRect(decrease, false);
    m_increase->GetRect(increase, false);
    const f32 height = own.bottom - own.top;
    // With the sizes above, the track runs from y 16 to y 84, the gap between the two end buttons.
    return sRect(0.0f, decrease.bottom - decrease.top, own.right - own.left,
                 height - (increase.bottom - increase.top));
}

void cScroll::Update()
{
    cControl::Update();
    const sRect track = GetTrack();
    UpdateLive({m_increase.get(), m_decrease.get()});
    if (!IsLive(*m_thumb))
        return;
    m_thumb->Update();
    if (m_thumb->DragWithin(track)) {
        f32 position = m_position;
        if (m_thumb->ReadThumbPosition(track, m_range, position) && position != m_position) {
            m_position = position;
            m_events.Fire(1, static_cast<IScroll*>(this));
        }
    }
}

void cScroll::Render()
{
    // Fired before the children draw, so whatever the handler draws lies beneath the buttons and
    // the thumb.
    m_events.Fire(0, static_cast<IScroll*>(this));
    RenderVisible({m_increase.get(), m_decrease.get(), m_thumb.get()});
}

bool cScroll::OnMouseDown(const sVector2& cursor)
{
    return CompoundMouseDown(*this, {m_increase.get(), m_decrease.get(), m_thumb.get()}, cursor);
}

bool cScroll::OnMouseUp(const sVector2& cursor)
{
    return CompoundMouseUp(*this, {m_increase.get(), m_decrease.get(), m_thumb.get()}, cursor);
}

void cScroll::Write(IFile* file)
{
    WriteRecordValue(file, static_cast<u8>(CONTROL_SCROLL), "cScroll::Write");
    cControl::Write(file);
}

void cScroll::DropPress()
{
    cControl::DropPress();
    m_increase->DropPress();
    m_decrease->DropPress();
    m_thumb->DropPress();
}

} // namespace quorbel::gui
