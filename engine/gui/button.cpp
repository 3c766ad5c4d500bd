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
    m_events.Fire(index, static_cast<IButton*>(this), MakeEventDesc());
}

void cButton::Update()
{
    cControl::Update();
    ApplyToggleState();
}

void cButton::ApplyToggleState()
{
    if (m_toggleMode && m_toggled)
        SetState(CONTROL_STATE_DOWN, true);
}

void cButton::Render()
{
    Fire(0);
}

bool cButton::OnHover()
{
    SetState(CONTROL_STATE_DOWN, IsPressed());
    Fire(2);
    return true;
}

void cButton::OnClick()
{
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
    WriteRecordString(file, m_caption, origin);
    WriteRecordValue(file, m_toggled, origin);
    WriteRecordValue(file, m_toggleMode, origin);
}

void cButton::Read(IFile* file)
{
    static const char* const origin = "cButton::Read";
    cControl::Read(file);
    std::string caption;
    ReadRecordString(file, caption, origin);
    const u8 toggled = ReadRecordValue<u8>(file, origin);
    const u8 toggleMode = ReadRecordValue<u8>(file, origin);
    m_caption = caption;
    m_toggled = toggled ? 1 : 0;
    m_toggleMode = toggleMode ? 1 : 0;
}

void cThumb::SetThumbPosition(const sRect& track, f32 position, f32 range)
{
    sRect rect;
    GetRect(rect, false);
    if (m_horizontal) {
        const f32 length = rect.right - rect.left;
        rect.left = range != 0.0f ? (range - position) / range * (track.right - track.left) : 0.0f;
        rect.right = rect.left + length;
    } else {
        const f32 length = rect.bottom - rect.top;
        rect.top = range != 0.0f ? (range - position) / range * (track.bottom - track.top) : 0.0f;
        rect.bottom = rect.top + length;
    }
    SetRect(rect);
}

} // namespace quorbel::gui
