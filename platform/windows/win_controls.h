#pragma once

// The dialog controls: buttons, check boxes, group boxes, labels, combo boxes
// and trackbars, as window classes of their own.

#include "windows.h"

#include <string>
#include <vector>

namespace winsub {

enum class eControlKind
{
    Label,
    PushButton,
    CheckBox,
    GroupBox,
    ComboBox,
    Trackbar,
};

struct sControl
{
    eControlKind kind = eControlKind::Label;
    bool autoCheck = false;
    UINT check = BST_UNCHECKED;
    std::vector<std::string> items;
    int selection = CB_ERR;
    int position = 0;
    int rangeMin = 0;
    int rangeMax = 100;
};

void RegisterControlClasses();
// The state of a control window; null for other windows.
const sControl* FindControl(HWND control);

// A person using a control: the state changes and the parent is notified.
void ClickControl(HWND control);
void SelectInCombo(HWND combo, int index);
void MoveTrackbar(HWND trackbar, int position);
void ReleaseTrackbar(HWND trackbar);

} // namespace winsub
