#pragma once

namespace quorbel::script {

// Test hook: the next script memory allocation fails.
void FailNextScriptMemoryAllocation();

} // namespace quorbel::script
