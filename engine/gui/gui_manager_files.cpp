// Loading and saving whole dialog sets. The readers and the writer of the
// GUI file formats plug in here; until they exist every call fails.
#include "core/log.h"
#include "gui/gui_manager.h"

namespace quorbel::gui {

bool cGUIManager::LoadGUI(const std::string& file)
{
    LogError("cGUIManager::LoadGUI : cannot read '%s': no GUI file reader\n", file.c_str());
    return false;
}

bool cGUIManager::SaveGUI(const std::string& file)
{
    LogError("cGUIManager::SaveGUI : cannot write '%s': no GUI file writer\n", file.c_str());
    return false;
}

} // namespace quorbel::gui
