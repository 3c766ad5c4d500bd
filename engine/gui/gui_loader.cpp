#include "gui/gui_loader.h"

#include "core/engine.h"
#include "core/exception.h"
#include "core/file.h"
#include "core/file_system.h"
#include "core/log.h"
#include "gui/dialog_host.h"
#include "gui/gui_exporter.h"
#include "gui/gui_parser.h"
#include "gui/record_io.h"
#include "gui/window.h"

namespace quorbel::gui {

namespace {

const char* const kBinaryExtension = ".bingui";

// The base name, '#' and the first free number from next on; next moves
// past it. Names are never freed, so a load goes on where it left off.
std::string FreeDialogName(IDialogHost& host, const std::string& baseName, u32& next)
{
    for (;; ++next) {
        std::string name = baseName + "#" + std::to_string(next);
        if (!host.GetDialog(name)) {
            ++next;
            return name;
        }
    }
}

// False when the file cannot be opened (nothing is logged then).
bool LoadBinary(IDialogHost& host, const std::string& path)
{
    tFilePtr file;
    try {
        if (g_pFileSystem)
            file.reset(g_pFileSystem->OpenFile(path.c_str(), "rb"));
    } catch (const cException&) {
        return false;
    }
    if (!file)
        return false;
    ReadBinaryGUI(host, file.get(), path);
    return true;
}

} // namespace

void ReadBinaryGUI(IDialogHost& host, IFile* file, const std::string& baseName)
{
    static const char* const origin = "cGUIManager::LoadGUI";
    u32 next = 0;
    while (ReadRecordValue<u8>(file, origin) == CONTROL_WINDOW) {
        const std::string name = FreeDialogName(host, baseName, next);
        auto* window = dynamic_cast<cWindow*>(host.CreateDialog(name, sRect(0.0f, 0.0f, 0.0f, 0.0f)));
        if (!window)
            ThrowException("failed to create window '%s'", name.c_str());
        window->Read(file);
    }
    // The end marker ends the file: more bytes mean another kind of file
    // (a text GUI file, say), not an empty dialog set.
    const s32 end = file->Tell();
    if (end < 0 || static_cast<u32>(end) < file->GetSize())
        ThrowException("'%s' is not a binary GUI file: data follows its end marker", baseName.c_str());
}

bool LoadGUIFile(IDialogHost& host, const std::string& file)
{
    try {
        if (file.find(kBinaryExtension) != std::string::npos)
            return LoadBinary(host, file);
        cGUIParser parser(host);
        parser.Parse(file);
        return true;
    } catch (const cException& e) {
        LogError("cGUIManager::LoadGUI : %s\n", e.GetMessage());
        return false;
    }
}

bool SaveGUIFile(std::vector<cWindow*> windows, const std::string& file)
{
    try {
        cGUIExporter exporter(std::move(windows));
        exporter.Export(file);
        return true;
    } catch (const cException& e) {
        LogError("cGUIManager::SaveGUI : %s\n", e.GetMessage());
        return false;
    }
}

} // namespace quorbel::gui
