/*
 * Tests the loading of binary GUI files into a fake dialog host. sBytes builds records by hand,
 * Fixture52 is a known good file, and WriteBinary makes the bytes from real windows through
 * cWindow::Write. Each test writes its bytes through the fixture, loads them, and checks the
 * windows that were made and the log. The tests cover naming dialogs "file#n", refusal of every
 * truncation and of damaged records, a first byte that is not a window, and data after the end
 * marker.
 */
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "core/memory_file.h"
#include "gui/button.h"
#include "gui/label.h"
#include "gui_formats_fixture.h"

namespace testgui {
namespace {

using namespace quorbel::gui;

// Little-endian record bytes.
struct sBytes
{
    // The bytes built so far; every builder appends to it and returns *this so that calls can be
    // chained.
    std::string data;

    sBytes& U8(u8 value)
    {
        data += static_cast<char>(value);
        return *this;
    }
    // Writes the low byte first. U16(0x1234) appends 0x34 and then 0x12; U32 chains two U16 calls
    // the same way.
    sBytes& U16(u16 value) { return U8(static_cast<u8>(value)).U8(static_cast<u8>(value >> 8)); }
    sBytes& U32(u32 value) { return U16(static_cast<u16>(value)).U16(static_cast<u16>(value >> 16)); }
    // Appends the float's four bit-pattern bytes.
    sBytes& F32(f32 value)
    {
        u32 bits = 0;
        std::memcpy(&bits, &value, 4);
        return U32(bits);
    }
    // A 32-bit length followed by the bytes, with no terminator. "Hi" becomes 02 00 00 00 'H' 'i',
    // which is 6 bytes.
    sBytes& Str(const std::string& text)
    {
        U32(static_cast<u32>(text.size()));
        data += text;
        return *this;
    }
    // A button record holds its type byte, name, flag byte, four rect floats, a 16-bit state, its
    // caption and two more bytes. For "ok" and "OK" that is 1+6+1+16+2+6+2 = 34 bytes.
    sBytes& Button(const std::string& name, const std::string& caption)
    {
        U8(CONTROL_BUTTON).Str(name).U8(CONTROL_FLAG_VISIBLE | CONTROL_FLAG_ENABLED | CONTROL_FLAG_PRESSED);
        F32(1).F32(2).F32(3).F32(4).U16(CONTROL_STATE_FOCUSED | CONTROL_STATE_DOWN);
        return Str(caption).U8(1).U8(1);
    }
    // A window record holds its type, caption, one byte, the docking threshold, the container
    // marker and the child count, but no rect. For "Hi" that is 1+6+1+4+1+4 = 17 bytes.
    sBytes& Window(const std::string& caption, u32 children)
    {
        return U8(CONTROL_WINDOW).Str(caption).U8(0x1e).F32(4.0f).U8(CONTROL_CONTAINER).U32(children);
    }
};

// Marker, a window captioned "Hi" holding the button "ok", end marker.
std::string Fixture52()
{
    // 17 bytes of window, 34 of button and the zero end marker make 52 bytes.
    return sBytes().Window("Hi", 1).Button("ok", "OK").U8(0).data;
}

class BinguiTest : public cGuiFormatsTest
{
protected:
    // The window records of every dialog of the source and the end marker.
    static std::string WriteBinary(const cFakeDialogHost& source)
    {
        // The records are written into a fixed 4096-byte block; the result is then cut to the
        // position Tell reports, so only the written bytes come back.
        std::string bytes(4096, '\0');
        cMemoryFile file;
        file.Open(bytes.data(), static_cast<u32>(bytes.size()));
        for (cWindow* window : source.List())
            window->Write(&file);
        // The same zero end marker that Fixture52 ends with.
        const u8 end = 0;
        file.Write(&end, 1, 1);
        bytes.resize(static_cast<size_t>(file.Tell()));
        return bytes;
    }
};

// Counts the dialog lookups made while loading.
class cCountingHost : public cFakeDialogHost
{
public:
    // Counts each call, then answers as the base host does.
    IWindow* GetDialog(const std::string& name) override
    {
        ++lookups;
        return cFakeDialogHost::GetDialog(name);
    }
    u32 lookups = 0;
};

TEST_F(BinguiTest, FixtureLoadsOneNamedDialogWithItsButton)
{
    const std::string bytes = Fixture52();
    ASSERT_EQ(bytes.size(), 52u);
    Write("ui.bingui", bytes);
    ASSERT_TRUE(Load("ui.bingui")) << log;
    ASSERT_EQ(host.windows.size(), 1u);

    // Loaded dialogs are named after the file and their index.
    cWindow* window = host.Window("ui.bingui#0");
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->GetCaption(), "Hi");
    EXPECT_EQ(window->GetDockingThreshold(), 4.0f);
    EXPECT_TRUE(window->TestDockFlags(DOCK_LEFT));
    EXPECT_TRUE(window->TestDockFlags(DOCK_TOP));
    sRect rect;
    // The window record carries no rect, so the window keeps the default one.
    EXPECT_EQ(window->GetRect(rect, false), sRect());

    auto* ok = dynamic_cast<cButton*>(window->GetButton("ok"));
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(ok->GetCaption(), "OK");
    EXPECT_EQ(ok->GetRect(rect, false), sRect(1, 2, 3, 4));
    EXPECT_TRUE(ok->IsVisible());
    EXPECT_TRUE(ok->IsEnabled());
    EXPECT_TRUE(ok->IsToggled());
    EXPECT_TRUE(ok->IsToggleMode());
    // Press and state belong to the frame that wrote them.
    EXPECT_FALSE(ok->IsPressed());
    EXPECT_FALSE(ok->TestState(CONTROL_STATE_FOCUSED | CONTROL_STATE_HOVERED | CONTROL_STATE_DOWN));
}

TEST_F(BinguiTest, WrittenDialogsLoadBackWithUniqueNames)
{
    cFakeDialogHost source;
    LoggedBy([&] {
        for (const char* name : {"a", "b"}) {
            IWindow* window = source.CreateDialog(name, sRect());
            window->SetCaption(std::string("caption ") + name);
            window->SetDocking(DOCK_BOTTOM, 2.5f);
            // Labels are not written, which is why each loaded window has only its two buttons.
            window->CreateLabel("not stored");
            IButton* button = window->CreateButton("go");
            button->SetRect(sRect(-1, 0.5f, 20, 30));
            button->SetCaption(name);
            button->SetDragable(true);
            window->CreateButton("stop")->SetEnabled(false);
        }
    });
    const std::string bytes = WriteBinary(source);
    Clear(source);

    // A dialog already named like the first window pushes the numbers on.
    LoggedBy([&] { host.CreateDialog("x.bingui.txt#0", sRect()); });
    Write("x.bingui.txt", bytes);
    ASSERT_TRUE(Load("x.bingui.txt")) << log;
    // The dialog made in advance plus the two loaded ones.
    ASSERT_EQ(host.windows.size(), 3u);
    // Because "#0" is already taken, the loaded windows take the next free numbers.
    const char* names[] = {"x.bingui.txt#1", "x.bingui.txt#2"};
    const char* captions[] = {"a", "b"};
    for (int i = 0; i < 2; ++i) {
        cWindow* window = host.Window(names[i]);
        ASSERT_NE(window, nullptr) << names[i];
        EXPECT_EQ(window->GetCaption(), std::string("caption ") + captions[i]);
        EXPECT_TRUE(window->TestDockFlags(DOCK_BOTTOM));
        EXPECT_EQ(window->GetDockingThreshold(), 2.5f);
        ASSERT_EQ(window->GetChildren().size(), 2u);
        IButton* go = window->GetButton("go");
        ASSERT_NE(go, nullptr);
        EXPECT_EQ(go->GetCaption(), captions[i]);
        sRect rect;
        EXPECT_EQ(go->GetRect(rect, false), sRect(-1, 0.5f, 20, 30));
        EXPECT_TRUE(go->IsDragable());
        ASSERT_NE(window->GetButton("stop"), nullptr);
        EXPECT_FALSE(window->GetButton("stop")->IsEnabled());
    }
}

TEST_F(BinguiTest, EveryTruncationIsRefused)
{
    const std::string bytes = Fixture52();
    // Every prefix, from the empty file up to the one that lacks only its end marker, must fail
    // and log.
    for (size_t size = 0; size < bytes.size(); ++size) {
        Clear(host);
        Write("cut.bingui", bytes.substr(0, size));
        EXPECT_FALSE(Load("cut.bingui")) << size;
        EXPECT_NE(log.find("cGUIManager::LoadGUI : "), std::string::npos) << size << ": " << log;
        // A window that was made keeps no half-read button (only the end
        // marker is missing from the longest cut).
        for (const auto& window : host.windows)
            EXPECT_EQ(window->GetChildren().empty(), size < bytes.size() - 1) << size;
    }
}

TEST_F(BinguiTest, EveryDamagedByteLoadsOrIsRefused)
{
    const std::string good = Fixture52();
    for (size_t at = 0; at < good.size(); ++at) {
        // Each of the 52 bytes is set to each of four values. An input that loads is not checked
        // further; one that fails must log.
        for (const char value : {'\0', '\x01', '\x7f', '\xff'}) {
            std::string bytes = good;
            bytes[at] = value;
            Clear(host);
            Write("bad.bingui", bytes);
            if (!Load("bad.bingui")) {
                EXPECT_NE(log.find("cGUIManager::LoadGUI : "), std::string::npos) << at;
            }
        }
    }
}

TEST_F(BinguiTest, DamagedFilesAreRefused)
{
    struct sCase
    {
        const char* what;
        std::string bytes;
        const char* error;
    };
    // In the second case the window record with an empty caption takes 15 bytes, which leaves the
    // 31-byte button and the end marker: 32 bytes, far below 0x10000000 = 268435456 controls.
    const sCase cases[] = {
        {"unknown child", sBytes().Window("", 1).U8(CONTROL_LABEL).data + std::string(40, '\0'), "cContainer::ReadFromFile : unknown control"},
        {"child count beyond the file", sBytes().Window("", 0x10000000).Button("a", "").U8(0).data,
         "cContainer::ReadFromFile : 268435456 controls do not fit in the 32 bytes left of"},
        {"caption length beyond the file", sBytes().U8(CONTROL_WINDOW).U32(0xFFFFFFF0u).data,
         "string length 4294967280 is beyond the end"},
        {"button name beyond the file", sBytes().Window("", 1).U8(CONTROL_BUTTON).U32(1000).data + std::string(40, '\0'),
         "string length 1000 is beyond the end"},
        {"two unnamed buttons", sBytes().Window("", 2).Button("", "x").Button("", "y").U8(0).data,
         "cContainer::ReadFromFile : control '' found twice"},
        {"repeated button", sBytes().Window("", 2).Button("a", "x").Button("a", "y").U8(0).data,
         "cContainer::ReadFromFile : control 'a' found twice"},
    };
    for (const sCase& c : cases) {
        Clear(host);
        Write("bad.bingui", c.bytes);
        EXPECT_FALSE(Load("bad.bingui")) << c.what;
        EXPECT_NE(log.find("cGUIManager::LoadGUI : "), std::string::npos) << c.what;
        EXPECT_NE(log.find(c.error), std::string::npos) << c.what << "\nlog: " << log;
    }
    // The refused second button leaves the first one alone.
    ASSERT_EQ(host.windows.size(), 1u);
    ASSERT_EQ(host.windows.front()->GetChildren().size(), 1u);
    EXPECT_EQ(dynamic_cast<IButton*>(host.windows.front()->GetChildren().front().get())->GetCaption(), "x");
}

TEST_F(BinguiTest, OtherFirstMarkerLoadsNothingAndMissingFileFailsQuietly)
{
    // A first byte that is not the window type counts as a file with no windows.
    Write("other.bingui", "\x02");
    EXPECT_TRUE(Load("other.bingui")) << log;
    EXPECT_TRUE(host.windows.empty());

    // A missing file returns false without writing anything to the log.
    EXPECT_FALSE(Load("absent.bingui"));
    EXPECT_EQ(log, "");
}

TEST_F(BinguiTest, ButtonWithAnEmptyNameLoadsBackWithTheOthers)
{
    cFakeDialogHost source;
    LoggedBy([&] {
        IWindow* first = source.CreateDialog("first", sRect());
        // A single unnamed button is accepted; only a second one in the same window is refused.
        first->CreateButton("")->SetCaption("blank");
        first->CreateButton("ok")->SetCaption("OK");
        source.CreateDialog("later", sRect())->CreateButton("go");
    });
    Write("ui.bingui", WriteBinary(source));
    Clear(source);

    ASSERT_TRUE(Load("ui.bingui")) << log;
    ASSERT_EQ(host.windows.size(), 2u);
    const auto& children = host.windows.front()->GetChildren();
    ASSERT_EQ(children.size(), 2u);
    EXPECT_EQ(children.front()->GetName(false), "");
    EXPECT_EQ(dynamic_cast<IButton*>(children.front().get())->GetCaption(), "blank");
    EXPECT_EQ(children.back()->GetName(false), "ok");
    EXPECT_EQ(host.windows.front()->GetControlCount(CONTROL_BUTTON), 2u);
    EXPECT_NE(host.windows.back()->GetButton("go"), nullptr);
}

TEST_F(BinguiTest, ManyWindowsTakeOneLookupForEachName)
{
    // Each empty window record takes 15 bytes, so the file is 7501 bytes with its end marker.
    constexpr u32 kWindows = 500;
    sBytes bytes;
    for (u32 i = 0; i < kWindows; ++i)
        bytes.Window("", 0);
    bytes.U8(0);
    Write("many.bingui", bytes.data);

    cCountingHost counting;
    ASSERT_TRUE(Load("many.bingui", counting)) << log.substr(0, 300);
    // One to find a free name, one as the window is made.
    EXPECT_LE(counting.lookups, 2 * kWindows);
    ASSERT_EQ(counting.windows.size(), kWindows);
    EXPECT_EQ(counting.windows.back()->GetName(false), "many.bingui#499");
    Clear(counting);
}

TEST_F(BinguiTest, DataAfterTheEndMarkerIsNotABinaryGUIFile)
{
    // A text file saved under a binary name, then records followed by more.
    cFakeDialogHost source;
    LoggedBy([&] { source.CreateDialog("w", sRect())->CreateButton("ok"); });
    // Exported text written under a binary name: the loader reads past its end marker and refuses
    // the file.
    Write("saved.bingui", ExportText(source));
    Clear(source);
    EXPECT_FALSE(Load("saved.bingui"));
    EXPECT_NE(log.find("cGUIManager::LoadGUI : 'saved.bingui' is not a binary GUI file: data follows its end marker\n"),
              std::string::npos)
        << log;
    EXPECT_TRUE(host.windows.empty());

    // The fixture with one extra byte after its end marker. The load fails, but the window read
    // before the marker is kept.
    Write("longer.bingui", Fixture52() + "\x01");
    EXPECT_FALSE(Load("longer.bingui"));
    EXPECT_NE(log.find("'longer.bingui' is not a binary GUI file"), std::string::npos) << log;
    // The window before the end marker stays.
    EXPECT_EQ(host.windows.size(), 1u);
}

} // namespace
} // namespace testgui
