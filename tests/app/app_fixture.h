#pragma once
// A fresh registry in a temporary folder, the window system reset, and the
// screensaver's globals back to their start.

#include <windows.h>
#include <win_test_hooks.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "settings.h"
#include "support/temp_dir.h"

class AppTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        WinTestReset();
        ::setenv("QUORBEL_REGISTRY", (m_dir.Path() / "registry").c_str(), 1);
        g_ScreensaverName = "Test Saver";
        g_WorkingDirectory.clear();
        g_Settings = {};
    }
    void TearDown() override
    {
        WinTestSetDialogCallback(nullptr, nullptr);
        WinTestReset();
        ::unsetenv("QUORBEL_REGISTRY");
    }

    // The stored "Settings" value; empty when missing.
    static std::vector<BYTE> StoredSettings()
    {
        HKEY key = nullptr;
        if (RegOpenKeyEx(HKEY_CURRENT_USER, cWin32Settings::GetKeyName().c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
            return {};
        std::vector<BYTE> bytes(1024);
        DWORD size = static_cast<DWORD>(bytes.size());
        DWORD type = REG_NONE;
        const LONG result = RegQueryValueEx(key, "Settings", nullptr, &type, bytes.data(), &size);
        RegCloseKey(key);
        if (result != ERROR_SUCCESS)
            return {};
        bytes.resize(size);
        return bytes;
    }

    static void StoreValue(const char* name, DWORD type, const void* data, DWORD size)
    {
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, cWin32Settings::GetKeyName().c_str(), 0, nullptr, 0,
                                 KEY_ALL_ACCESS, nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        EXPECT_EQ(RegSetValueEx(key, name, 0, type, static_cast<const BYTE*>(data), size), ERROR_SUCCESS);
        RegCloseKey(key);
    }

    // Stores the default settings with a window of width x height in place of
    // the desktop's size, and sound off.
    static void StoreMode(u32 width, u32 height)
    {
        sSettings stored;
        cWin32Settings::SetDefaults(stored);
        stored.bSameAsDesktop = 0;
        stored.nWidth = width;
        stored.nHeight = height;
        stored.bEnableSound = 0;
        StoreValue("Settings", REG_BINARY, &stored, sizeof(stored));
    }

    static std::string CurrentFolder()
    {
        char folder[MAX_PATH] = {};
        GetCurrentDirectory(MAX_PATH, folder);
        return std::string(folder) + "/";
    }

    testsupport::TempDir m_dir;
};
