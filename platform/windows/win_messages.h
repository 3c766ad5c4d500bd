#pragma once

// The message queue and the translation of window-system events into it.

#include "windows.h"

namespace winsub {

// Input as it comes from the window system; coordinates are client pixels.
void DeliverKey(HWND window, BYTE virtualKey, bool down, bool repeat, int scancode);
void DeliverMouseButton(HWND window, BYTE buttonKey, bool down, int x, int y);
void DeliverMouseMove(HWND window, int x, int y);
// The termination signals (win_process_end.h) from then on: before the first
// window they end the program at once with status 1 (as an abrupt end); after
// it they post WM_QUIT, and a second one ends the program at once the same
// way (the same signal again within a tenth of a second is the first one sent
// twice). A closed pipe or a file too large fails the write and ends nothing.
void InstallSignalHandlers();
// A window exists: signals post WM_QUIT from now on.
void NoteWindowMade();
// Moves pending SDL events and caught signals into the queue.
void PumpWindowSystem();
// Sleeps until the window system has an event (handled as PumpWindowSystem
// does), a message is queued or a signal came; false after timeoutMs of
// nothing.
bool WaitForWindowSystem(int timeoutMs);
// While set, every SDL event goes to the filter first; true consumes it.
typedef bool (*tEventFilter)(const void* sdlEvent, void* user);
void SetEventFilter(tEventFilter filter, void* user);
// An empty queue, no signal pending, and no window made yet (test reset).
void ResetMessages();

} // namespace winsub
