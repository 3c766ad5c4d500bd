#pragma once

#include <d3d9.h>

namespace quorbel::video {

// The text of a Direct3D result code; "Unknown error code" for any other.
const char* GetDirect3D9ErrorText(HRESULT result);

} // namespace quorbel::video
