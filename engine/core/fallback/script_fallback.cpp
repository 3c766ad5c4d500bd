// Stand-in used while no script library defines it.
#include "core/engine_subsystems.h"

namespace quorbel::script {

__attribute__((weak)) IScriptEnv* CreateScriptEnvironment()
{
    return nullptr;
}

} // namespace quorbel::script
