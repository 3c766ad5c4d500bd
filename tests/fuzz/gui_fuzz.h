/*
 * Stores the input in the fuzz file store, loads it into a host that owns its windows, exports
 * those windows as text, stores that text and loads it into a second host. The global input
 * pointer is swapped for a fake input for the whole run and restored afterwards. Both hosts, and
 * with them every window they made, are destroyed at the end of the inner block, before the
 * pointer is restored.
 */
#pragma once
// Loads a GUI file into plain windows, as the GUI manager does, then writes
// the dialogs back as text and loads that again.

#include <list>
#include <memory>
#include <string>
#include <vector>

#include "core/engine.h"
#include "fuzz_support.h"
#include "gui/dialog_host.h"
#include "gui/gui_exporter.h"
#include "gui/gui_loader.h"
#include "gui/window.h"
#include "support/fake_engine.h"

namespace fuzz {

// Makes windows without an owner, refusing names that are taken.
class cFuzzDialogHost : public gui::IDialogHost
{
public:
    gui::IWindow* CreateDialog(const std::string& name, const gui::sRect& rect) override
    {
        // Returning null for a taken name leaves the clash for the loader to handle.
        if (GetDialog(name))
            return nullptr;
        m_windows.push_back(std::make_unique<gui::cWindow>(name, nullptr));
        m_windows.back()->SetRect(rect);
        return m_windows.back().get();
    }
    gui::IWindow* GetDialog(const std::string& name) override
    {
        for (const auto& window : m_windows)
            if (window->GetName(false) == name)
                return window.get();
        return nullptr;
    }
    // Returns the windows in the order they were made.
    std::vector<gui::cWindow*> List() const
    {
        std::vector<gui::cWindow*> list;
        for (const auto& window : m_windows)
            list.push_back(window.get());
        return list;
    }

private:
    std::list<std::unique_ptr<gui::cWindow>> m_windows;
};

inline void LoadGUI(const char* name, const uint8_t* data, size_t size)
{
    cFuzzScene scene;
    quorbeltest::cFakeInput input;
    // Kept so that the global can be put back after the run.
    IInput* previousInput = g_pInput;
    g_pInput = &input;
    cFuzzFiles& files = cFuzzFiles::Get();
    files.Write(name, data, size);
    {
        cFuzzDialogHost host;
        gui::LoadGUIFile(host, name);
        std::string text;
        // If the export refuses, the text stays empty and the second load reads an empty file.
        Refusable([&] { text = gui::cGUIExporter(host.List()).ExportText(); });
        files.Write("exported.gui", text.data(), text.size());
        // A fresh host, so names taken by the first load cannot clash with the reloaded dialogs.
        cFuzzDialogHost again;
        gui::LoadGUIFile(again, "exported.gui");
    }
    g_pInput = previousInput;
}

} // namespace fuzz
