/*
 * Maps Direct3D 9 result codes to readable text through a fixed table searched in order.
 */
#include "video/d3d9/direct3d9_error.h"

namespace quorbel::video {

namespace {

// One table row: a result code and the text shown for it.
struct sErrorText
{
    HRESULT code;
    const char* text;
};

// Covers success codes, D3DERR results and the common COM errors. The texts are string literals,
// so callers can keep the returned pointer. D3D_OK has its own row, so a success result still
// yields a sentence.
const sErrorText kErrorTexts[] = {
    {D3D_OK, "No error occurred."},
    {D3DOK_NOAUTOGEN, "The autogeneration of mipmaps is not supported for this format"},
    {D3DERR_WRONGTEXTUREFORMAT, "The pixel format of the texture surface is not valid"},
    {D3DERR_UNSUPPORTEDCOLOROPERATION,
     "The device does not support a specified texture-blending operation for color values"},
    {D3DERR_UNSUPPORTEDCOLORARG, "The device does not support a specified texture-blending argument for color values"},
    {D3DERR_UNSUPPORTEDALPHAOPERATION,
     "The device does not support a specified texture-blending operation for the alpha channel"},
    {D3DERR_UNSUPPORTEDALPHAARG,
     "The device does not support a specified texture-blending argument for the alpha channel"},
    {D3DERR_TOOMANYOPERATIONS,
     "The application is requesting more texture-filtering operations than the device supports"},
    {D3DERR_CONFLICTINGTEXTUREFILTER, "The current texture filters cannot be used together"},
    {D3DERR_UNSUPPORTEDFACTORVALUE,
     "The device does not support the specified texture factor value. Not used; provided only to support older "
     "drivers"},
    {D3DERR_CONFLICTINGRENDERSTATE, "The currently set render states cannot be used together"},
    {D3DERR_UNSUPPORTEDTEXTUREFILTER, "The device does not support the specified texture filter"},
    {D3DERR_CONFLICTINGTEXTUREPALETTE, "The current textures cannot be used simultaneously"},
    {D3DERR_DRIVERINTERNALERROR, "Internal driver error"},
    {D3DERR_NOTFOUND, "The requested item was not found"},
    {D3DERR_MOREDATA, "There is more data available than the specified buffer size can hold"},
    {D3DERR_DEVICELOST, "The device has been lost but cannot be reset at this time. Therefore, rendering is not "
                        "possible"},
    {D3DERR_DEVICENOTRESET, "The device has been lost but can be reset at this time"},
    {D3DERR_NOTAVAILABLE, "This device does not support the queried technique"},
    {D3DERR_INVALIDDEVICE, "The requested device type is not valid"},
    {D3DERR_INVALIDCALL, "The method call is invalid"},
    {D3DERR_OUTOFVIDEOMEMORY, "Direct3D does not have enough display memory to perform the operation"},
    {D3DERR_WASSTILLDRAWING,
     "The previous blit operation that is transferring information to or from this surface is incomplete"},
    {E_OUTOFMEMORY, "Direct3D could not allocate sufficient memory to complete the call"},
    {E_NOTIMPL, "Not implemented"},
    {E_NOINTERFACE, "No object interface is available"},
    {E_FAIL, "An undetermined error occurred inside the Direct3D subsystem"},
};

} // namespace

// The shown callers put the text into exception and log messages after a failed device call.
const char* GetDirect3D9ErrorText(HRESULT result)
{
    // A linear scan over the rows; the first row whose code equals the result wins, so each code
    // needs only one row.
    for (const sErrorText& entry : kErrorTexts)
        if (entry.code == result)
            return entry.text;
    // Any code not in the table gets this fixed text, including success codes other than D3D_OK
    // and D3DOK_NOAUTOGEN.
    return "Unknown error code";
}

} // namespace quorbel::video
