// Binary ".bingui" files: window records with their controls.
#include "gui_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::LoadGUI("input.bingui", data, size);
    return 0;
}
