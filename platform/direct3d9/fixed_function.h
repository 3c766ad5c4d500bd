#pragma once
// The fixed-function pipeline on the compatibility profile: texture stage
// cascades as texture combiners, lights and materials.

#include "device_state.h"

#include <epoxy/gl.h>

namespace quorbel::d3d {

struct sStageSetup
{
    DWORD activeUnits = 0;
    // Vertex texture coordinate set each unit reads; -1 when the unit
    // generates its coordinates or is off.
    int texcoordSet[kTextureStages];
};

// Sets up the units of the stage cascade. targets[i] is the GL target of the
// texture on stage i (GL_NONE when none). The cascade ends at the first
// disabled stage or at a stage that reads a texture it does not have.
void ApplyTextureStages(const sDeviceState& state, const GLenum targets[kTextureStages], sStageSetup& setup);

// Texture matrices of the active units.
void ApplyTextureTransforms(const sDeviceState& state, DWORD activeUnits);

// Lights (world space) and user clip planes; the view matrix must be the
// current modelview matrix.
void ApplyLightsAndClipPlanes(const sDeviceState& state);

void ApplyMaterial(const D3DMATERIAL9& material, bool specularEnabled);

// Loads a Direct3D matrix (row vectors) as the current GL matrix.
inline void LoadMatrix(const D3DMATRIX& m)
{
    glLoadMatrixf(&m.m[0][0]);
}

} // namespace quorbel::d3d
