#pragma once

// The X server going away: from before SDL opens the display on, a lost
// connection ends the program with one line and status 1, after the windows
// got WM_ENDSESSION (when the window table is up) and the files to delete on
// close are gone. A fault in a library (GL) while the server is gone ends it
// the same way; any other fault is left to the handler before.

#include <string>

namespace winsub {

// Watches the X display named by DISPLAY (name is "DISPLAY=..." for the
// messages): opens a connection of its own, which tells a lost display from
// other faults, and installs the handlers. False, with why in problem, when
// the display cannot be opened. Once per process; later calls repeat the
// first answer.
bool WatchDisplay(const std::string& name, std::string& problem);
// Puts the handler for a lost connection back in place (SDL's set-up may
// have replaced it).
void CatchDisplayLoss();

} // namespace winsub
