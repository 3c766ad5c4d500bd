#pragma once

#include "core/types.h"

namespace quorbel::script {

// Test hook: the next script memory allocation fails.
void FailNextScriptMemoryAllocation();

// Test hook: every run from the host stops with an error after executing
// this many instructions (0, the default: no limit).
void SetScriptInstructionBudget(u64 instructions);

} // namespace quorbel::script
