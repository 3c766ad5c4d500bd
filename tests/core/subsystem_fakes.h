#pragma once

#include <string>
#include <vector>

#include "core/engine.h"

// Recording stand-ins for the renderer, sound engine, scene manager, GUI
// manager and script environment that the engine owns.
struct sFakeSubsystems
{
    enum eSoundMode { SOUND_NULL, SOUND_THROWS, SOUND_WORKS };

    bool rendererFails = false;
    eSoundMode soundMode = SOUND_WORKS;
    int soundCreations = 0;
    int soundUpdates = 0;
    int guiUpdates = 0;
    // Creation arguments of the last renderer.
    quorbel::sEngineDesc rendererDesc;
    HWND rendererWindow = nullptr;
    int rendererWidth = 0;
    int rendererHeight = 0;
    // Destruction and clearing, in order; GUI input events.
    std::vector<std::string> events;
    std::vector<std::string> guiInput;
};

extern sFakeSubsystems g_fakes;

// Frees a fake handed out by a factory whose caller owns the result.
void ReleaseFake(void* object);
