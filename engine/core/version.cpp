/*
 * Builds one constant text naming the engine, build type and platform, stamped with the compiler's
 * build date and time.
 */
#include "core/version.h"

namespace quorbel {

const char g_EngineVersion[] = "QuorbelEngine"
                               "-release"
                               " "
                               "win32"
                               "-"
                               "x86"
                               " " __DATE__ " " __TIME__;

} // namespace quorbel
