/*
 * Keeps the state of each control window in a map keyed by handle, filled on WM_CREATE and emptied
 * on WM_NCDESTROY by the one window procedure registered for every control class. That procedure
 * answers combo box, trackbar and check messages from the state alone. The user actions
 * (ClickControl, SelectInCombo, MoveTrackbar, ReleaseTrackbar) change the same state and then
 * report to the parent window with WM_COMMAND or WM_HSCROLL. The dialog helper functions find
 * children by id and send them messages.
 */
#include "win_controls.h"

#include "win_test_hooks.h"
#include "win_windows.h"

#include <strings.h>

#include <algorithm>
#include <cstring>
#include <map>

namespace winsub {
namespace {

std::map<HWND, sControl>& Controls()
{
    // A function-local static, so the map exists before the first control is created.
    static std::map<HWND, sControl> controls;
    return controls;
}

sControl* MutableControl(HWND control)
{
    auto it = Controls().find(control);
    return it == Controls().end() ? nullptr : &it->second;
}

void Notify(HWND control, UINT message, WPARAM wParam)
{
    sWindow* record = FindWindowRecord(control);
    // Controls without a parent send nothing; the control handle goes in lParam as Windows
    // notifications do.
    if (record && record->parent)
        SendMessage(record->parent, message, wParam, reinterpret_cast<LPARAM>(control));
}

void NotifyCommand(HWND control, WORD code)
{
    Notify(control, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(control), code));
}

sControl MakeControl(const CREATESTRUCT& create)
{
    sControl control;
    const char* name = create.lpszClass ? create.lpszClass : "";
    // The button type bits are read for every class but used only for buttons.
    const DWORD type = static_cast<DWORD>(create.style) & BS_TYPEMASK;
    // Class names match without regard to case; a static control or any unknown class stays a
    // Label.
    if (!strcasecmp(name, WC_COMBOBOX))
        control.kind = eControlKind::ComboBox;
    else if (!strcasecmp(name, TRACKBAR_CLASS))
        control.kind = eControlKind::Trackbar;
    else if (!strcasecmp(name, WC_BUTTON))
    {
        // Any button type other than a group box or the two check box kinds becomes a push button.
        control.kind = type == BS_GROUPBOX                             ? eControlKind::GroupBox
                       : (type == BS_CHECKBOX || type == BS_AUTOCHECKBOX) ? eControlKind::CheckBox
                                                                         : eControlKind::PushButton;
        control.autoCheck = type == BS_AUTOCHECKBOX;
    }
    return control;
}

LRESULT ComboMessage(sControl& combo, UINT message, WPARAM wParam, LPARAM lParam)
{
    const int count = static_cast<int>(combo.items.size());
    // wParam is read as signed, so -1 is a valid index for CB_INSERTSTRING.
    const int index = static_cast<int>(static_cast<INT_PTR>(wParam));
    switch (message)
    {
    case CB_ADDSTRING:
        combo.items.emplace_back(lParam ? reinterpret_cast<const char*>(lParam) : "");
        // The new item's index is the old count.
        return count;
    case CB_INSERTSTRING:
        if (index > count)
            return CB_ERR;
        // Index -1 appends; an index equal to the count also appends.
        combo.items.insert(combo.items.begin() + (index < 0 ? count : index),
                           lParam ? reinterpret_cast<const char*>(lParam) : "");
        return index < 0 ? count : index;
    case CB_DELETESTRING:
        if (index < 0 || index >= count)
            return CB_ERR;
        combo.items.erase(combo.items.begin() + index);
        // The selection follows its item: with three items and row 2 selected, deleting row 0
        // moves the selection to 1 and returns 2.
        if (combo.selection == index)
            combo.selection = CB_ERR;
        else if (combo.selection > index)
            --combo.selection;
        return count - 1;
    case CB_RESETCONTENT:
        combo.items.clear();
        combo.selection = CB_ERR;
        return 0;
    case CB_GETCOUNT: return count;
    case CB_GETCURSEL: return combo.selection;
    case CB_SETCURSEL:
        // An index out of range, including -1, clears the selection, and CB_ERR is returned.
        combo.selection = (index >= 0 && index < count) ? index : CB_ERR;
        return combo.selection;
    case CB_GETLBTEXTLEN: return (index >= 0 && index < count) ? static_cast<LRESULT>(combo.items[index].size()) : CB_ERR;
    case CB_GETLBTEXT:
        if (index < 0 || index >= count || !lParam)
            return CB_ERR;
        // Copies the text with its terminator; the caller's buffer must hold CB_GETLBTEXTLEN + 1
        // bytes.
        std::memcpy(reinterpret_cast<char*>(lParam), combo.items[index].c_str(), combo.items[index].size() + 1);
        return static_cast<LRESULT>(combo.items[index].size());
    default: return 0;
    }
}

LRESULT TrackbarMessage(sControl& bar, UINT message, LPARAM lParam)
{
    // Each change of position or range is followed by clamping, so the position stays inside the
    // range.
    const auto clamp = [&bar] { bar.position = std::clamp(bar.position, bar.rangeMin, bar.rangeMax); };
    switch (message)
    {
    case TBM_GETPOS: return bar.position;
    case TBM_GETRANGEMIN: return bar.rangeMin;
    case TBM_GETRANGEMAX: return bar.rangeMax;
    case TBM_SETPOS:
        bar.position = static_cast<int>(lParam);
        clamp();
        return 0;
    case TBM_SETRANGE:
        // Both bounds are sign-extended 16-bit halves: MAKELONG(0, 255) gives 0 to 255.
        bar.rangeMin = static_cast<SHORT>(LOWORD(lParam));
        bar.rangeMax = static_cast<SHORT>(HIWORD(lParam));
        clamp();
        return 0;
    case TBM_SETRANGEMIN:
        bar.rangeMin = static_cast<int>(lParam);
        clamp();
        return 0;
    case TBM_SETRANGEMAX:
        bar.rangeMax = static_cast<int>(lParam);
        clamp();
        return 0;
    default: return 0;
    }
}

LRESULT ControlProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_CREATE)
    {
        // The state is created before the window can receive control messages; WM_NCDESTROY
        // removes it last.
        Controls()[window] = MakeControl(*reinterpret_cast<const CREATESTRUCT*>(lParam));
        return 0;
    }
    if (message == WM_NCDESTROY)
    {
        Controls().erase(window);
        return 0;
    }
    sControl* control = MutableControl(window);
    if (!control)
        return DefWindowProc(window, message, wParam, lParam);
    switch (control->kind)
    {
    case eControlKind::ComboBox:
        // Messages numbered from CB_ADDSTRING to CB_SETCURSEL go to ComboMessage; unhandled ones
        // in that span return 0.
        if (message >= CB_ADDSTRING && message <= CB_SETCURSEL)
            return ComboMessage(*control, message, wParam, lParam);
        break;
    case eControlKind::Trackbar:
        if (message >= WM_USER && message <= WM_USER + 23)
            return TrackbarMessage(*control, message, lParam);
        break;
    // Push buttons, check boxes, group boxes and labels all keep a check state.
    default:
        if (message == BM_GETCHECK)
            return control->check;
        if (message == BM_SETCHECK)
        {
            // Any value other than BST_CHECKED, such as BST_INDETERMINATE, unchecks.
            control->check = static_cast<UINT>(wParam) == BST_CHECKED ? BST_CHECKED : BST_UNCHECKED;
            return 0;
        }
        break;
    }
    return DefWindowProc(window, message, wParam, lParam);
}

bool IsEnabledControl(HWND control)
{
    // Disabled windows and windows without control state ignore user actions.
    return IsWindowEnabled(control) && FindControl(control);
}

} // namespace

void RegisterControlClasses()
{
    for (const char* name : {WC_BUTTON, WC_STATIC, WC_COMBOBOX, TRACKBAR_CLASS})
        RegisterSystemClass(name, ControlProc);
}

const sControl* FindControl(HWND control) { return MutableControl(control); }

void ClickControl(HWND control)
{
    if (!IsEnabledControl(control))
        return;
    // Safe to dereference: IsEnabledControl has just found the state.
    sControl& state = *MutableControl(control);
    if (state.kind == eControlKind::CheckBox && state.autoCheck)
        state.check = state.check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED;
    if (state.kind == eControlKind::PushButton || state.kind == eControlKind::CheckBox)
        NotifyCommand(control, BN_CLICKED);
}

void SelectInCombo(HWND combo, int index)
{
    if (!IsEnabledControl(combo))
        return;
    sControl& state = *MutableControl(combo);
    // Choosing the row already selected sends nothing.
    if (state.kind != eControlKind::ComboBox || index < 0 || index >= static_cast<int>(state.items.size()) ||
        index == state.selection)
        return;
    state.selection = index;
    NotifyCommand(combo, CBN_SELCHANGE);
}

void MoveTrackbar(HWND trackbar, int position)
{
    if (!IsEnabledControl(trackbar))
        return;
    sControl& state = *MutableControl(trackbar);
    if (state.kind != eControlKind::Trackbar)
        return;
    state.position = std::clamp(position, state.rangeMin, state.rangeMax);
    // The position travels in the high word as 16 bits, so negative positions arrive wrapped.
    Notify(trackbar, WM_HSCROLL, MAKEWPARAM(TB_THUMBTRACK, static_cast<WORD>(state.position)));
}

void ReleaseTrackbar(HWND trackbar)
{
    if (!IsEnabledControl(trackbar) || FindControl(trackbar)->kind != eControlKind::Trackbar)
        return;
    Notify(trackbar, WM_HSCROLL, MAKEWPARAM(TB_ENDTRACK, 0));
}

} // namespace winsub

BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX* init)
{
    // The size field must match, as Windows requires.
    if (!init || init->dwSize != sizeof(INITCOMMONCONTROLSEX))
        return FALSE;
    winsub::RegisterControlClasses();
    return TRUE;
}

void InitCommonControls() { winsub::RegisterControlClasses(); }

HWND GetDlgItem(HWND dialog, int id)
{
    // The first child with the id is returned.
    for (HWND child : winsub::ChildWindows(dialog))
        if (GetDlgCtrlID(child) == id)
            return child;
    SetLastError(ERROR_CONTROL_ID_NOT_FOUND);
    return nullptr;
}

int GetDlgCtrlID(HWND control)
{
    winsub::sWindow* record = winsub::FindWindowRecord(control);
    return record ? record->id : 0;
}

LRESULT SendDlgItemMessage(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam)
{
    HWND control = GetDlgItem(dialog, id);
    return control ? SendMessage(control, message, wParam, lParam) : 0;
}

BOOL SetDlgItemText(HWND dialog, int id, LPCSTR text)
{
    HWND control = GetDlgItem(dialog, id);
    return control ? SetWindowText(control, text) : FALSE;
}

UINT GetDlgItemText(HWND dialog, int id, LPSTR text, int maxCount)
{
    HWND control = GetDlgItem(dialog, id);
    return control ? static_cast<UINT>(GetWindowText(control, text, maxCount)) : 0;
}

BOOL CheckDlgButton(HWND dialog, int id, UINT check)
{
    HWND control = GetDlgItem(dialog, id);
    if (!control)
        return FALSE;
    SendMessage(control, BM_SETCHECK, check, 0);
    return TRUE;
}

UINT IsDlgButtonChecked(HWND dialog, int id)
{
    // A missing control gives 0, which reads as unchecked.
    return static_cast<UINT>(SendDlgItemMessage(dialog, id, BM_GETCHECK, 0, 0));
}

void WinTestDialogClick(HWND control) { winsub::ClickControl(control); }

void WinTestDialogSelect(HWND combo, int index) { winsub::SelectInCombo(combo, index); }

void WinTestDialogSlide(HWND trackbar, int pos)
{
    // A move followed by a release, like a completed drag.
    winsub::MoveTrackbar(trackbar, pos);
    winsub::ReleaseTrackbar(trackbar);
}
