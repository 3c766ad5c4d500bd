#pragma once

namespace quorbel {

// "QuorbelEngine-release win32-x86 <build date> <build time>".
extern const char g_EngineVersion[];

} // namespace quorbel
