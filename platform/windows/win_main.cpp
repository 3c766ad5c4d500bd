// The program entry: the arguments become a Windows command line for WinMain.
// Alone in its unit so that programs with their own main never pull it in.

#include "windows.h"

#include "win_command_line.h"

#include <string>

int main(int argc, char** argv)
{
    std::string commandLine = winsub::BuildCommandLine(argc, argv);
    return WinMain(GetModuleHandle(nullptr), nullptr, commandLine.data(), SW_SHOWNORMAL);
}
