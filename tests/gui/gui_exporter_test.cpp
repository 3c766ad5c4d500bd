/*
 * Checks the GUI exporter and the file functions around it: the exact text format,
 * export-load-export round trips, string escaping, refusal of values the reader cannot take, and
 * the rule that a failed save leaves the target file untouched. BuildDialog fills the fixture's
 * host with a dialog holding one child of each exported kind, plus a second bare dialog.
 * ExportText renders the host's windows to a string, and SaveGUIFile writes the same text to a
 * path under the fixture's directory. Load and LoadText parse text back into a dialog host, and
 * Clear releases a host's dialogs. Save errors reach the log, which LoggedBy captures, and a
 * failed save returns false.
 */
#include <sys/wait.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iterator>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "core/exception.h"
#include "gui/button.h"
#include "gui/check_box.h"
#include "gui/combo_box.h"
#include "gui/edit.h"
#include "gui/gui_manager.h"
#include "gui/group_box.h"
#include "gui/image.h"
#include "gui/label.h"
#include "gui/list_box.h"
#include "gui/radio_group.h"
#include "gui_formats_fixture.h"
#include "support/file_size_limit.h"

namespace testgui {
namespace {

using namespace quorbel::gui;

class GuiExporterTest : public cGuiFormatsTest
{
protected:
    // A dialog with one child of every kind the exporter writes, an image
    // it leaves out, and a group box with a child of its own.
    void BuildDialog()
    {
        // Building runs inside LoggedBy, so anything logged during setup does not reach the shared
        // log that later checks print.
        LoggedBy([&] {
            IWindow* main = host.CreateDialog("main", sRect(10, 20, 110.5f, 220));
            main->SetCaption("Main");
            main->SetDocking(DOCK_LEFT, 4.0f);
            IButton* ok = main->CreateButton("ok");
            ok->SetRect(sRect(1, 2, 3, 4));
            ok->SetCaption("OK");
            // The toggle state is set here but never written, so the round-trip test expects it to
            // be false after loading.
            dynamic_cast<cButton*>(ok)->SetToggled(true);
            IGroupBox* box = main->CreateGroupBox("box");
            box->SetRect(sRect(0, 0, 50, 50));
            box->SetCaption("Box");
            ICheckBox* check = box->CreateCheckBox("c");
            check->SetCaption("C");
            check->SetChecked(true);
            // The image is created but left out of the text, and kExpected has no entry for "pic".
            main->CreateImage("pic");
            IRadioGroup* radio = main->CreateRadioGroup("r");
            radio->SetCaption("R");
            radio->AddItem("A", sRect(0, 0, 1, 1));
            IComboBox* combo = main->CreateComboBox("m");
            combo->SetRect(sRect(0, 0, 64, 16));
            // Both items are inserted at -1 and exported as x then y, and item 1 reads back as
            // "y". So -1 adds each item at the end.
            combo->GetListBox()->InsertItem("x", -1);
            combo->GetListBox()->InsertItem("y", -1);
            main->CreateListBox("l")->SetEnabled(false);
            ILabel* label = main->CreateLabel("t");
            label->SetCaption("T");
            label->SetVisible(false);
            main->CreateEdit("e")->SetText("E");
            // Negative coordinates are kept and written as -1.2500. Dragable is the only setting
            // of this dialog that differs from the values written for it by default.
            host.CreateDialog("second", sRect(-1.25f, 0, 0, 0))->SetDragable(true);
        });
    }
};

// Numbers are written with four decimals, keys and values are separated by tabs, and every child
// block opens with a blank line. The test pins this exact output, whitespace included, for each
// kind.
const char* const kExpected =
    "window \"main\" {\n"
    "\trect\t( 10.0000, 20.0000, 110.5000, 220.0000 )\n"
    "\tcaption\t\"Main\"\n"
    "\tdockingThreshold\t4.0000\n"
    "\tisDockable\ttrue\n"
    "\tisDragable\tfalse\n"
    "\tisEnabled\ttrue\n"
    "\tisVisible\ttrue\n"
    "\n\tbutton \"ok\" {\n"
    "\t\trect\t\t( 1.0000, 2.0000, 3.0000, 4.0000 )\n"
    "\t\tcaption\t\t\"OK\"\n"
    "\t\tisEnabled\t\ttrue\n"
    "\t\tisVisible\t\ttrue\n"
    "\t}\n"
    "\n\tgroup \"box\" {\n"
    "\t\trect\t( 0.0000, 0.0000, 50.0000, 50.0000 )\n"
    "\t\tcaption\t\"Box\"\n"
    "\t\tisEnabled\ttrue\n"
    "\t\tisVisible\ttrue\n"
    "\n\t\tcheck \"c\" {\n"
    "\t\t\trect\t\t( 0.0000, 0.0000, 0.0000, 0.0000 )\n"
    "\t\t\tcaption\t\t\"C\"\n"
    "\t\t\tisChecked\t\ttrue\n"
    "\t\t\tisEnabled\t\ttrue\n"
    "\t\t\tisVisible\t\ttrue\n"
    "\t\t}\n"
    "\t}\n"
    "\n\tradio \"r\" {\n"
    "\t\trect\t\t( 0.0000, 0.0000, 0.0000, 0.0000 )\n"
    "\t\tcaption\t\t\"R\"\n"
    "\t\tisEnabled\t\ttrue\n"
    "\t\tisVisible\t\ttrue\n\n"
    "\titem {\n"
    "\t\t\tcaption\t\t\"A\"\n"
    "\t\t\trect\t\t( 0.0000, 0.0000, 1.0000, 1.0000 )\n"
    "\t}\n\n"
    "\t}\n"
    "\n\tcombo \"m\" {\n"
    "\t\trect\t\t( 0.0000, 0.0000, 64.0000, 16.0000 )\n"
    "\t\tisEnabled\t\ttrue\n"
    "\t\tisVisible\t\ttrue\n\n"
    "\t\titems {\n"
    "\t\t\t\"x\", \"y\"\n"
    "\t\t}\n"
    "\t}\n"
    "\n\tlist \"l\" {\n"
    "\t\trect\t\t( 0.0000, 0.0000, 0.0000, 0.0000 )\n"
    "\t\tisEnabled\t\tfalse\n"
    "\t\tisVisible\t\ttrue\n"
    "\t}\n"
    "\n\tlabel \"t\" {\n"
    "\t\trect\t\t( 0.0000, 0.0000, 0.0000, 0.0000 )\n"
    "\t\tcaption\t\t\"T\"\n"
    "\t\tisEnabled\t\ttrue\n"
    "\t\tisVisible\t\tfalse\n"
    "\t}\n"
    "\n\tedit \"e\" {\n"
    "\t\trect\t\t( 0.0000, 0.0000, 0.0000, 0.0000 )\n"
    "\t\ttext\t\t\"E\"\n"
    "\t\tisEnabled\t\ttrue\n"
    "\t\tisVisible\t\ttrue\n"
    "\t}\n"
    "}\n"
    "window \"second\" {\n"
    "\trect\t( -1.2500, 0.0000, 0.0000, 0.0000 )\n"
    "\tcaption\t\"\"\n"
    "\tdockingThreshold\t0.0000\n"
    "\tisDockable\tfalse\n"
    "\tisDragable\ttrue\n"
    "\tisEnabled\ttrue\n"
    "\tisVisible\ttrue\n"
    "}\n";

TEST_F(GuiExporterTest, WritesEveryKindInTheTextFormat)
{
    BuildDialog();
    EXPECT_EQ(ExportText(host), kExpected);

    // host.List() supplies the windows, and the saved file must hold exactly the text that
    // ExportText returns.
    ASSERT_TRUE(gui::SaveGUIFile(host.List(), "saved.gui"));
    EXPECT_EQ(Read("saved.gui"), kExpected);
}

TEST_F(GuiExporterTest, ExportLoadExportGivesTheSameDialogsAndBytes)
{
    BuildDialog();
    // The save must succeed without logging anything.
    ASSERT_TRUE(LoggedBy([&] { return gui::SaveGUIFile(host.List(), "first.gui"); }).empty());
    cFakeDialogHost loaded;
    ASSERT_TRUE(Load("first.gui", loaded)) << log;
    // Re-exporting the loaded host must reproduce the file byte for byte.
    EXPECT_EQ(ExportText(loaded), Read("first.gui"));

    cWindow* main = loaded.Window("main");
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->GetCaption(), "Main");
    EXPECT_EQ(main->GetImage("pic"), nullptr); // images are not written
    ASSERT_NE(main->GetGroupBox("box"), nullptr);
    ASSERT_NE(main->GetGroupBox("box")->GetCheckBox("c"), nullptr);
    EXPECT_TRUE(main->GetGroupBox("box")->GetCheckBox("c")->IsChecked());
    ASSERT_NE(main->GetComboBox("m"), nullptr);
    EXPECT_EQ(main->GetComboBox("m")->GetListBox()->GetItemText(1), "y");
    EXPECT_FALSE(main->GetListBox("l")->IsEnabled());
    // Toggle state is not in the text, so the loaded button comes back untoggled.
    EXPECT_FALSE(dynamic_cast<cButton*>(main->GetButton("ok"))->IsToggled());
    // "second" never had docking set, so no dock flag comes back for it.
    EXPECT_FALSE(loaded.Window("second")->TestDockFlags(DOCK_LEFT | DOCK_RIGHT | DOCK_BOTTOM | DOCK_TOP));
    // The loaded dialogs are released through Clear before the local host ends.
    Clear(loaded);
}

TEST_F(GuiExporterTest, TextRoundTripKeepsTheBytes)
{
    // The input uses loose spacing and values such as 0.125 and -2. Only the second export is
    // compared with the first, because the first export already normalizes the layout.
    ASSERT_TRUE(LoadText(R"(
window "w" {
    rect ( 0.125, -2, 3, 4 ) caption "Caption" dockingThreshold 6
    label "a" { caption "x" }
    group "g" { caption "G" group "h" { caption "H" radio "r" { caption "R" item { caption "i" rect ( 1, 2, 3, 4 ) } } } }
    combo "c" { rect ( 0, 0, 40, 12 ) items { } }
}
)")) << log;
    const std::string first = ExportText(host);
    Write("first.gui", first);
    cFakeDialogHost again;
    ASSERT_TRUE(Load("first.gui", again)) << log;
    EXPECT_EQ(ExportText(again), first);
    // The radio sits inside window, g and h, so its header line is indented by three tabs.
    EXPECT_NE(first.find("\t\t\tradio \"r\" {\n"), std::string::npos) << first;
    Clear(again);
}

TEST_F(GuiExporterTest, StringsAreEscapedAndQuotesLeftOut)
{
    // Backslash, newline and tab must survive the trip through the file as escapes.
    const std::string awkward = "back\\slash\nnew line\ttab";
    LoggedBy([&] {
        IWindow* window = host.CreateDialog("w", sRect());
        window->SetCaption(awkward);
        window->CreateLabel("quoted")->SetCaption("say \"hi\"");
    });
    const std::string text = ExportText(host);
    // Each of the three is written as a backslash followed by one character.
    EXPECT_NE(text.find("\tcaption\t\"back\\\\slash\\nnew line\\ttab\"\n"), std::string::npos) << text;
    // Double quotes are not escaped. They are dropped from the written string and the export logs
    // a message, so the loaded label reads "say hi".
    EXPECT_NE(text.find("\"say hi\""), std::string::npos) << text;
    EXPECT_NE(log.find("cGUIExporter::Export : double quote left out of 'say \"hi\"'"), std::string::npos) << log;

    Write("escaped.gui", text);
    cFakeDialogHost loaded;
    ASSERT_TRUE(Load("escaped.gui", loaded)) << log;
    EXPECT_EQ(loaded.Window("w")->GetCaption(), awkward);
    EXPECT_EQ(loaded.Window("w")->GetLabel("quoted")->GetCaption(), "say hi");
    Clear(loaded);
}

TEST_F(GuiExporterTest, NoDialogsWriteAnEmptyFileAndAnUnopenableFileFails)
{
    // An empty window list still creates the file, and the file has no bytes.
    ASSERT_TRUE(gui::SaveGUIFile({}, "empty.gui"));
    EXPECT_TRUE(std::filesystem::exists(dir.Path() / "empty.gui"));
    EXPECT_EQ(Read("empty.gui"), "");

    bool saved = true;
    // The open fails with ENOENT. The message is prefixed with the manager's function name and
    // ends with strerror for that code.
    const std::string logged = LoggedBy([&] { saved = gui::SaveGUIFile({}, "no/such/folder/x.gui"); });
    EXPECT_FALSE(saved);
    EXPECT_NE(logged.find("cGUIManager::SaveGUI : cGUIExporter::Export : failed to open file 'no/such/folder/x.gui' : " +
                          std::string(std::strerror(ENOENT)) + "\n"),
              std::string::npos)
        << logged;
}

TEST_F(GuiExporterTest, WhatTheReaderCannotTakeIsRefusedAndNothingIsWritten)
{
    const f32 infinity = std::numeric_limits<f32>::infinity();
    const f32 nan = std::numeric_limits<f32>::quiet_NaN();
    // Group boxes nested `levels` deep inside the window, the last named "last".
    const auto nest = [](IWindow* window, int levels) {
        IContainer* parent = window;
        for (int i = 1; i <= levels; ++i)
            parent = parent->CreateGroupBox(i == levels ? "last" : "g");
    };
    // Each case builds one value the reader cannot take: an infinite or NaN rect or docking
    // threshold, a bad rect on a nested child or on a radio item, or group boxes one level past
    // 64. The message names the control by its path joined with "::", and names a radio item by
    // its index.
    const struct
    {
        std::function<void(IWindow*)> build;
        const char* message;
    } cases[] = {
        {[&](IWindow* w) { w->SetRect(sRect(0, 0, infinity, 1)); },
         "cGUIExporter::Export : the rectangle of 'w' is not finite"},
        {[&](IWindow* w) { w->SetDocking(DOCK_LEFT, nan); },
         "cGUIExporter::Export : the docking threshold of 'w' is not finite"},
        {[&](IWindow* w) { w->CreateGroupBox("box")->CreateButton("b")->SetRect(sRect(nan, 0, 1, 1)); },
         "cGUIExporter::Export : the rectangle of 'w::box::b' is not finite"},
        {[&](IWindow* w) { w->CreateRadioGroup("r")->AddItem("A", sRect(0, -infinity, 1, 1)); },
         "cGUIExporter::Export : the rectangle of item 0 of 'w::r' is not finite"},
        {[&](IWindow* w) { nest(w, 65); },
         "cGUIExporter::Export : group boxes nested deeper than 64 levels at 'w::g::g::g::g::g::g::g::g::g::g::g::g::g"
         "::g::g::g::g::g::g::g::g::g::g::g::g::g::g::g::g::g::g::g::g::g::g::g::g::g::g::g::g::g::g::g::g::g::g::g"
         "::g::g::g::g::g::g::g::g::g::g::g::g::g::g::g::g::last'"},
    };
    // A file already sits at the target, and every refused save must leave it exactly as it was.
    Write("kept.gui", "window \"old\" { }\n");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        Clear(host);
        LoggedBy([&] { c.build(host.CreateDialog("w", sRect(0, 0, 1, 1))); });
        bool saved = true;
        const std::string logged = LoggedBy([&] {
            // The second save runs only if the first returns false, and it must fail too. The
            // checks below show that refusal happens before any file is created.
            saved = gui::SaveGUIFile(host.List(), "kept.gui") || gui::SaveGUIFile(host.List(), "new.gui");
        });
        EXPECT_FALSE(saved);
        EXPECT_NE(logged.find(std::string("cGUIManager::SaveGUI : ") + c.message + "\n"), std::string::npos) << logged;
        EXPECT_EQ(Read("kept.gui"), "window \"old\" { }\n");
        EXPECT_FALSE(std::filesystem::exists(dir.Path() / "new.gui"));
        // kept.gui is the only entry in the directory, so no other file was left next to the
        // target.
        EXPECT_EQ(1, std::distance(std::filesystem::directory_iterator(dir.Path()), {})) << "a file beside the target";
    }

    // As deep as the reader goes: written and read back.
    Clear(host);
    // 64 levels is the deepest nesting that still saves, and the loader reads it back to the same
    // text.
    LoggedBy([&] { nest(host.CreateDialog("w", sRect(0, 0, 1, 1)), 64); });
    ASSERT_TRUE(LoggedBy([&] { return gui::SaveGUIFile(host.List(), "deep.gui"); }).empty());
    cFakeDialogHost loaded;
    ASSERT_TRUE(Load("deep.gui", loaded)) << log;
    EXPECT_EQ(ExportText(loaded), Read("deep.gui"));
    Clear(loaded);
}

TEST_F(GuiExporterTest, TheOldFileStaysUnlessTheWholeNewTextIsOnTheDisk)
{
    BuildDialog();
    const std::string text = ExportText(host);
    const std::string old = "window \"old\" { }\n";
    // limit caps the file size for the child process, in bytes. Without dieAtLimit the write fails
    // with EFBIG, as the check below expects. With it, the child is ended by SIGXFSZ.
    const struct
    {
        rlim_t limit;
        bool dieAtLimit;
        const char* target;
    } cases[] = {
        {0, false, "new.gui"}, // a full disk
        {0, false, "kept.gui"},
        {100, false, "kept.gui"}, // only the close finds the text refused
        {100, true, "kept.gui"},  // the process ends in the middle of the write
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.target << ", " << c.limit << " bytes" << (c.dieAtLimit ? ", killed" : ""));
        Write("kept.gui", old);
        // Stdout is not captured in the child: the capture is a file too.
        const testsupport::sLimitedRun run = testsupport::RunWithFileSizeLimit(
            c.limit,
            [&] {
                // The child saves twice. SaveGUIFile must return false without throwing, and
                // Export is then called directly so that its exception text comes back as the
                // report.
                const bool saved = gui::SaveGUIFile(host.List(), c.target);
                try {
                    gui::cGUIExporter(host.List()).Export(c.target);
                } catch (const quorbel::cException& e) {
                    // Only the bare exception text matches the expected report. A "saved, then "
                    // prefix or either plain string fails the comparison.
                    return std::string(saved ? "saved, then " : "") + e.GetMessage();
                }
                return std::string(saved ? "saved" : "refused, then saved");
            },
            c.dieAtLimit);
        if (c.dieAtLimit) {
            // When the child is killed mid-write, only the signal is checked here. The old file
            // must still be whole, as checked below.
            EXPECT_TRUE(WIFSIGNALED(run.status) && WTERMSIG(run.status) == SIGXFSZ) << run.status;
        } else {
            EXPECT_EQ(0, run.status);
            EXPECT_EQ(std::string("cGUIExporter::Export : failed to write file '") + c.target + "' : " +
                          std::strerror(EFBIG),
                      run.report);
            EXPECT_EQ(1, std::distance(std::filesystem::directory_iterator(dir.Path()), {}))
                << "a file beside the target";
        }
        // In every case the old text survives and no new.gui appears, so the target is replaced
        // only once the whole new text is on the disk.
        EXPECT_EQ(old, Read("kept.gui"));
        EXPECT_FALSE(std::filesystem::exists(dir.Path() / "new.gui"));
    }
    // Without a limit the same save succeeds and replaces the old text.
    ASSERT_TRUE(LoggedBy([&] { return gui::SaveGUIFile(host.List(), "kept.gui"); }).empty());
    EXPECT_EQ(text, Read("kept.gui"));
}

TEST_F(GuiExporterTest, ManagerLoadsAndSavesThroughTheFileFunctions)
{
    std::unique_ptr<cGUIManager> manager;
    LoggedBy([&] { manager = std::make_unique<cGUIManager>(); });
    Write("menu.gui", "window \"menu\" { caption \"Menu\" button \"ok\" { caption \"OK\" } }\n"
                      "window \"menu\" { }");
    bool loaded = true;
    std::string logged = LoggedBy([&] { loaded = manager->LoadGUI("menu.gui"); });
    EXPECT_FALSE(loaded);
    EXPECT_NE(logged.find("cGUIManager::LoadGUI : menu.gui( 2 ) error : cGUIParser::ParseWindow : failed to create window"),
              std::string::npos)
        << logged;
    // A failed load keeps the windows it made before the error.
    ASSERT_NE(manager->GetDialog("menu"), nullptr);
    EXPECT_EQ(manager->GetDialog("menu")->GetCaption(), "Menu");
    EXPECT_NE(manager->GetButton("menu::ok"), nullptr);

    // The binary reader names its window after the file.
    const std::string binary = std::string("\x01", 1) + std::string(4, '\0') + std::string(1, '\0') +
                               std::string(4, '\0') + std::string(1, '\x10') + std::string(4, '\0') +
                               std::string(1, '\0');
    Write("more.bingui", binary);
    logged = LoggedBy([&] { loaded = manager->LoadGUI("more.bingui"); });
    EXPECT_TRUE(loaded) << logged;
    // The window is named after the file, with #0 appended.
    EXPECT_NE(manager->GetDialog("more.bingui#0"), nullptr);

    logged = LoggedBy([&] { loaded = manager->SaveGUI("all.gui"); });
    EXPECT_TRUE(loaded) << logged;
    std::vector<cWindow*> windows;
    // The exporter takes raw window pointers, so they are taken from the manager's list with
    // get().
    for (const auto& window : manager->GetWindows())
        windows.push_back(window.get());
    // SaveGUI writes the same text that an exporter over all of the manager's windows produces,
    // including the window read from the binary file.
    EXPECT_EQ(Read("all.gui"), gui::cGUIExporter(windows).ExportText());
    EXPECT_NE(Read("all.gui").find("window \"more.bingui#0\" {"), std::string::npos);

    // The manager is destroyed inside LoggedBy, so whatever it logs on destruction is captured.
    LoggedBy([&] { manager.reset(); });
}

} // namespace
} // namespace testgui
