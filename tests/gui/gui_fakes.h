#pragma once

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/engine.h"
#include "core/input.h"
#include "gui/window.h"
#include "support/fake_engine.h"
#include "support/fake_texture.h"

namespace testgui {

using namespace quorbel;

// An engine whose clock and screen size the test sets; input whose mouse
// position the test moves.
using quorbeltest::cFakeEngine;
using quorbeltest::cFakeInput;

// Counts its references.
using quorbeltest::cFakeTexture;

// Records the windows that asked to come to the top.
class cRecordingOwner : public gui::IWindowOwner
{
public:
    std::vector<gui::cWindow*> raised;

    void SetFocusedWindow(gui::cWindow* window) override { raised.push_back(window); }
};

// Installs a fake engine and input as the engine globals for each test.
class cGuiTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_savedEngine = g_pEngine;
        m_savedInput = g_pInput;
        g_pEngine = &engine;
        g_pInput = &input;
    }
    void TearDown() override
    {
        g_pEngine = m_savedEngine;
        g_pInput = m_savedInput;
    }

    void MoveMouse(f32 x, f32 y) { input.mouse = sVector2(x, y); }

    cFakeEngine engine;
    cFakeInput input;

private:
    IEngine* m_savedEngine = nullptr;
    IInput* m_savedInput = nullptr;
};

// A window named "main" with a recording owner, destroyed quietly after
// the test.
class cWindowTest : public cGuiTest
{
protected:
    void TearDown() override;

    // Runs a create operation without its log lines; the control as T.
    template <class T, class Create>
    T* Make(Create create);

    // One frame of the window with the mouse at (x, y).
    void Frame(f32 x, f32 y)
    {
        MoveMouse(x, y);
        window->Update();
    }
    // The left button pressed or released at (x, y); true when taken.
    bool Press(f32 x, f32 y)
    {
        MoveMouse(x, y);
        return window->OnMouseDown(sVector2(x, y));
    }
    bool Release(f32 x, f32 y)
    {
        MoveMouse(x, y);
        return window->OnMouseUp(sVector2(x, y));
    }

    cRecordingOwner owner;
    std::unique_ptr<gui::cWindow> window = std::make_unique<gui::cWindow>("main", &owner);
};

// What Log and LogError printed while the body ran (also when it throws).
template <class Body>
std::string LoggedBy(Body body)
{
    struct sCapture
    {
        sCapture() { ::testing::internal::CaptureStdout(); }
        ~sCapture()
        {
            if (!taken)
                ::testing::internal::GetCapturedStdout();
        }
        bool taken = false;
    } capture;
    body();
    capture.taken = true;
    return ::testing::internal::GetCapturedStdout();
}

inline void cWindowTest::TearDown()
{
    LoggedBy([&] { window.reset(); });
    cGuiTest::TearDown();
}

template <class T, class Create>
T* cWindowTest::Make(Create create)
{
    T* control = nullptr;
    LoggedBy([&] { control = dynamic_cast<T*>(create()); });
    return control;
}

} // namespace testgui
