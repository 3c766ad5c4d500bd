// Text GUI files: dialogs, containers, controls and their properties.
#include "gui_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::LoadGUI("input.gui", data, size);
    return 0;
}
