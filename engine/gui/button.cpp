/*
 * Implements the push button and the thumb built on it. Each input callback of the button fires
 * one event slot with the button and an event description. A click also flips the toggled flag,
 * which Update turns into the down state in toggle mode. Write and Read carry the control record
 * followed by the caption and both flags. The thumb converts between a value in [0, R] and its
 * start along the track, and keeps a drag within the track.
 */
#include "gui/button.h"

#include "core/log.h"
#include "gui/record_io.h"

namespace quorbel::gui {

cButton::cButton(const std::string& name, cControl* parent) : cControl(name, parent) {}

cButton::~cButton()
{
    Log("Releasing '%s' button...\n", GetName(false).c_str());
}

void cButton::SetEventHandler(u32 index, const tButtonHandler& handler)
{
    if (!m_events.Set(index, handler))
        LogError("cButton( %s )::SetEventHandler : invalid event index %d\n", GetName(false).c_str(),
                 static_cast<int>(index));
}

void cButton::Fire(u32 index)
{
    // Handlers get the button through its IButton interface.
    m_events.Fire(index, static_cast<IButton*>(this), MakeEventDesc());
}

void cButton::Update()
{
    cControl::Update();
    // This runs after the base update, so a toggled button in toggle mode is down at the end of
    // every update.
    ApplyToggleState();
}

void cButton::ApplyToggleState()
{
    // This only ever sets the bit and never clears it.
    if (m_toggleMode && m_toggled)
        SetState(CONTROL_STATE_DOWN, true);
}

void cButton::Render()
{
    Fire(0);
}

bool cButton::OnHover()
{
    // The down bit follows the press while hovered; for a toggled button in toggle mode, the next
    // Update sets it down again.
    SetState(CONTROL_STATE_DOWN, IsPressed());
    Fire(2);
    return true;
}

void cButton::OnClick()
{
    // The flag flips on every click, in toggle mode or not.
    m_toggled = m_toggled ? 0 : 1;
    Fire(1);
}

void cButton::OnDrag()
{
    Fire(3);
}

void cButton::Write(IFile* file)
{
    static const char* const origin = "cButton::Write";
    WriteRecordValue(file, static_cast<u8>(CONTROL_BUTTON), origin);
    cControl::Write(file);
    // Fields follow in the order Read takes them: control record, caption, toggled, toggle mode.
    WriteRecordString(file, m_caption, origin);
    WriteRecordValue(file, m_toggled, origin);
    WriteRecordValue(file, m_toggleMode, origin);
}

void cButton::Read(IFile* file)
{
    static const char* const origin = "cButton::Read";
    cControl::Read(file);
    // Values are read into locals and stored only after all three reads, so a read that throws
    // leaves the caption and flags as they were.
    std::string caption;
    ReadRecordString(file, caption, origin);
    const u8 toggled = ReadRecordValue<u8>(file, origin);
    const u8 toggleMode = ReadRecordValue<u8>(file, origin);
    m_caption = caption;
    // Any non-zero byte counts as set and is stored as 1.
    m_toggled = toggled ? 1 : 0;
    m_toggleMode = toggleMode ? 1 : 0;
}

namespace {

// The thumb's extent along its axis and the track's, as start and length.
struct sAxis
{
    f32 trackStart, trackLength, thumbStart, thumbLength;

    // How far the thumb's start can travel; never negative.
    f32 Room() const { return trackLength - thumbLength > 0.0f ? trackLength - thumbLength : 0.0f; }
};

sAxis AxisOf(bool horizontal, const sRect& track, const sRect& thumb)
{
    if (horizontal)
        return {track.left, track.right - track.left, thumb.left, thumb.right - thumb.left};
    return {track.top, track.bottom - track.top, thumb.top, thumb.bottom - thumb.top};
}

// Moves [start, end] along one axis into [low, high]; when it is longer
// than that, it starts at low.
void KeepInside(f32& start, f32& end, f32 low, f32 high)
{
    // Example: with bounds [0, 100], the span [90, 120] moves to [70, 100]; the span [-10, 110]
    // first becomes [-20, 100], then [0, 120].
    if (end > high) {
        start -= end - high;
        end = high;
    }
    if (start < low) {
        end += low - start;
        start = low;
    }
}

} // namespace

void cThumb::SetThumbPosition(const sRect& track, f32 position, f32 range)
{
    sRect rect;
    GetRect(rect, false);
    const sAxis axis = AxisOf(m_horizontal, track, rect);
    // Example: for track 0..100 and a thumb 20 long, Room is 80; with R 10, p 10 gives start 0, p
    // 5 gives 40 and p 0 gives 80.
    const f32 start = range != 0.0f ? axis.trackStart + (range - position) / range * axis.Room() : axis.trackStart;
    if (m_horizontal) {
        rect.left = start;
        rect.right = start + axis.thumbLength;
    } else {
        rect.top = start;
        rect.bottom = start + axis.thumbLength;
    }
    SetRect(rect);
}

bool cThumb::ReadThumbPosition(const sRect& track, f32 range, f32& position) const
{
    sRect rect;
    GetRect(rect, false);
    const sAxis axis = AxisOf(m_horizontal, track, rect);
    // Without room, the division below would be by zero.
    if (axis.Room() <= 0.0f)
        return false;
    // The share is 1 with the thumb at the track's start and 0 at its end; with the numbers above,
    // a start of 40 gives (0 + 80 - 40) / 80 = 0.5, which is 5 of R 10.
    const f32 share = (axis.trackStart + axis.Room() - axis.thumbStart) / axis.Room();
    const f32 value = share * range;
    // A negative range clamps to [R, 0]; for example, R -10 gives [-10, 0].
    const f32 low = range < 0.0f ? range : 0.0f;
    const f32 high = range < 0.0f ? 0.0f : range;
    position = value < low ? low : (value > high ? high : value);
    return true;
}

bool cThumb::DragWithin(const sRect& track)
{
    sRect before;
    // The rect is taken before the drag step, so the result counts the step and the push-back
    // together.
    GetRect(before, false);
    // A dragable thumb took its step in its own update.
    if (!IsDragable())
        RunDragStep();
    sRect rect;
    GetRect(rect, false);
    // Both axes are clamped, not only the thumb's own.
    KeepInside(rect.left, rect.right, track.left, track.right);
    KeepInside(rect.top, rect.bottom, track.top, track.bottom);
    if (!(rect == before))
        SetRect(rect);
    // A step that the push-back undoes entirely reports false.
    return m_horizontal ? rect.left != before.left : rect.top != before.top;
}

} // namespace quorbel::gui
