#pragma once
// DrawTexturedQuad: one textured rectangle in target coordinates (0 to 1, y downwards), drawn with
// identity transforms as a strip of two triangles.
#include "kiv/core/Types.h"

#include "kiv/render/Manager.h"

namespace KIV {
class CObject3d;
class CRenderDevice;
class CRenderDeviceStateContext;
class ITexture;
}  // namespace KIV

// viewportRelative maps the texture rectangle onto the part of the current target that the
// viewport covers. Without a state context one is opened (states saved and restored).
void DrawTexturedQuad(KIV::CRenderDevice* device, KIV::ITexture* texture, float x0, float y0, float x1, float y1,
                      float s0, float t0, float s1, float t1, KIV::uint32 colour, int sampler, bool viewportRelative,
                      KIV::CRenderDeviceStateContext* states);

// The source rectangle of the texture (texture coordinates) over the destination rectangle of the
// current target, tinted by the colour; a null texture draws the colour alone.
void DrawTextureRect(KIV::CRenderDevice* device, KIV::ITexture* texture, float srcLeft, float srcTop, float srcRight,
                     float srcBottom, float dstLeft, float dstTop, float dstRight, float dstBottom, KIV::uint32 colour,
                     int sampler, bool viewportRelative, KIV::CRenderDeviceStateContext* states);

// Every object of the list drawn with blending on (states saved once around the list and per
// object); nothing for an empty list.
void RenderObjectList(KIV::CRenderDevice* device, int pass, const KIV::TManager<KIV::CObject3d>& objects);
