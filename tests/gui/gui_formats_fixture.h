/*
 * Keeps loaded dialogs in a plain list of windows and points the engine's file system at a fresh
 * temporary folder, so that tests can write GUI files, load them into the host, and export the
 * host back to text. SetUp first installs the engine fakes through the base fixture and then swaps
 * the file-system global. TearDown clears the host before it restores either global, so the
 * windows are destroyed while the fakes are still installed. Load and ExportText keep what was
 * logged in log, and each call overwrites it.
 */
#pragma once

#include <list>
#include <memory>
#include <string>
#include <vector>

#include "../support/temp_dir.h"
#include "core/engine.h"
#include "core/win32_file_system.h"
#include "gui/dialog_host.h"
#include "gui/gui_exporter.h"
#include "gui/gui_loader.h"
#include "gui/window.h"
#include "gui_fakes.h"

namespace testgui {

// Makes plain windows as the GUI manager does, refusing taken names.
class cFakeDialogHost : public gui::IDialogHost
{
public:
    gui::IWindow* CreateDialog(const std::string& name, const gui::sRect& rect) override
    {
        // A null result for a taken name is what lets the loader report a duplicate window as a
        // failure to create it.
        if (GetDialog(name))
            return nullptr;
        // The window has no owner, so nothing is told when it asks to come to the top.
        auto window = std::make_unique<gui::cWindow>(name, nullptr);
        window->SetRect(rect);
        windows.push_back(std::move(window));
        return windows.back().get();
    }
    gui::IWindow* GetDialog(const std::string& name) override
    {
        for (const auto& window : windows) {
            if (window->GetName(false) == name)
                return window.get();
        }
        return nullptr;
    }

    std::vector<gui::cWindow*> List() const
    {
        std::vector<gui::cWindow*> list;
        for (const auto& window : windows)
            list.push_back(window.get());
        return list;
    }
    gui::cWindow* Window(const std::string& name) { return dynamic_cast<gui::cWindow*>(GetDialog(name)); }

    // Owns the windows in creation order, which is the order List hands to the exporter.
    std::list<std::unique_ptr<gui::cWindow>> windows;
};

// Engine fakes, a file system working in a fresh folder, and a host.
class cGuiFormatsTest : public cGuiTest
{
protected:
    void SetUp() override
    {
        cGuiTest::SetUp();
        m_savedFileSystem = g_pFileSystem;
        g_pFileSystem = &fileSystem;
        // The file names that Load passes to LoadGUIFile are then looked up in the same folder
        // that Write fills.
        fileSystem.SetWorkingDirectory(dir.Path().string().c_str());
    }
    void TearDown() override
    {
        Clear(host);
        g_pFileSystem = m_savedFileSystem;
        cGuiTest::TearDown();
    }

    static void Clear(cFakeDialogHost& target)
    {
        // Destroying windows may log, so the output is captured and dropped here.
        LoggedBy([&] { target.windows.clear(); });
    }
    void Write(const std::string& name, const std::string& bytes) { testsupport::WriteFileBytes(dir.Path() / name, bytes); }
    std::string Read(const std::string& name) { return testsupport::ReadFileBytes(dir.Path() / name); }

    // Loads a file into the host; the log lines go to log.
    bool Load(const std::string& name, cFakeDialogHost& target)
    {
        bool loaded = false;
        // Each load replaces the previous log.
        log = LoggedBy([&] { loaded = gui::LoadGUIFile(target, name); });
        return loaded;
    }
    bool Load(const std::string& name) { return Load(name, host); }
    // Writes the text into a file and loads it.
    bool LoadText(const std::string& text, const std::string& name = "dialogs.gui")
    {
        Write(name, text);
        return Load(name);
    }
    std::string ExportText(const cFakeDialogHost& source)
    {
        std::string text;
        log = LoggedBy([&] { text = gui::cGUIExporter(source.List()).ExportText(); });
        return text;
    }

    testsupport::TempDir dir;
    cWin32FileSystem fileSystem;
    cFakeDialogHost host;
    std::string log;

private:
    IFileSystem* m_savedFileSystem = nullptr;
};

} // namespace testgui
