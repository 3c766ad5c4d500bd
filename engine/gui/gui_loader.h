#pragma once

#include <string>
#include <vector>

namespace quorbel {
class IFile;
}

namespace quorbel::gui {

class IDialogHost;
class cWindow;

// Loads dialogs for the GUI manager: a name containing ".bingui" anywhere
// is read in the binary format, any other name as text. Failures are
// logged as "cGUIManager::LoadGUI : <message>" and give false; dialogs
// made before the failure stay.
bool LoadGUIFile(IDialogHost& host, const std::string& file);

// Writes the windows (top of the stack first) as text, whatever the name.
// Failures are logged as "cGUIManager::SaveGUI : <message>" and give false.
bool SaveGUIFile(std::vector<cWindow*> windows, const std::string& file);

// Reads binary window records, each after a marker byte 1, until another
// marker, which must be the last byte. Each window gets a name no dialog
// has: the base name, '#' and a number. Throws cException on a short or
// damaged file.
void ReadBinaryGUI(IDialogHost& host, IFile* file, const std::string& baseName);

} // namespace quorbel::gui
