#pragma once

// Renderer objects that scene interfaces pass by pointer.
namespace quorbel::video {
class IRenderer;
class ITexture;
class ITexture2D;
class IVertexBuffer;
class IIndexBuffer;
class IShader;
class IRenderTarget;
class IOcclusionQuery;
} // namespace quorbel::video

namespace quorbel::scene {
class ICamera;
class IFrustum;
} // namespace quorbel::scene
