#pragma once

#include <string>
#include <vector>

#include "instance_lock.h"
#include "win32_screensaver.h"

namespace quorbel::scene {
class ICamera;
class IScenePath;
} // namespace quorbel::scene

// The screensaver: the data archive, the loading screen, and the camera flight
// along randomly chosen paths with the fade and the overlays.
class cScreensaver : public cWin32Screensaver
{
public:
    // Fade over the last 2.5 % of each path.
    static constexpr quorbel::f32 kFadeStart = 0.975f;
    // Pixels the mouse may move before the screensaver ends.
    static constexpr quorbel::f32 kMouseThreshold = 5.0f;

    explicit cScreensaver(const std::string& commandLine);
    ~cScreensaver() override;

    // Takes the instance lock first: a second screensaver on the same
    // documents folder fails here, before the window and the archive.
    bool Init(HINSTANCE instance, HWND parent) override;
    void Shutdown() override;
    bool Render() override;
    // Deletes the extracted archive.
    void EndSession() override;

    // Copies the archive appended to the program into ".pk" in the documents
    // folder and registers it with the file system; throws cException.
    void ExtractData();
    // A random path not yet shown in this cycle (always the same one with
    // QUORBEL_PATH set; throws cException when it names none); none when no
    // path is usable.
    void SelectNextPath();
    // Whether the pointer left where the window put it (or, without a window,
    // where the first call found it) by the threshold.
    bool HasMouseMoved();
    void RenderFade(quorbel::f32 alpha);
    void RenderFPS(quorbel::f32 fps);
    void RenderClock();

    static quorbel::f32 FadeAlpha(quorbel::f32 t);
    // "hh : mm : ss" with leading zeros.
    static std::string FormatClock(int hours, int minutes, int seconds);

    const std::string& GetArchivePath() const { return m_archivePath; }
    quorbel::scene::IScenePath* GetCurrentPath() const { return m_currentPath; }
    quorbel::f32 GetPathTime() const { return m_pathTime; }

    // The documents folder (made when missing); throws cException.
    static std::string ArchiveFolder();
    // The lock beside the extracted archive.
    static std::string LockPath(const std::string& folder) { return folder + "/.pk.lock"; }

protected:
    void LoadContent();
    void PlaceCamera();
    bool LockInstance();

    quorbel::scene::ICamera* m_camera = nullptr;
    quorbel::scene::IScenePath* m_currentPath = nullptr;
    std::string m_archivePath;
    std::vector<quorbel::scene::IScenePath*> m_shownPaths;
    cInstanceLock m_instanceLock;
    quorbel::f32 m_pathTime = 0.0f;
};

// The one application object, set by the entry point.
extern cScreensaver* g_pScreensaver;
