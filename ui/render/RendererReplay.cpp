// The replay of a draw list on the rendering thread: techniques, stencil masks, render to texture,
// the palette and the field-of-view projection.
#include <cmath>

#include "kiv/render/Camera.h"
#include "kiv/render/Effect.h"
#include "kiv/render/RenderContexts.h"
#include "kiv/render/RenderDevice.h"
#include "kiv/render/VertexBuffer.h"
#include "ui/render/Renderer.h"
#include "ui/render/VertexManager.h"
#include "ui/widgets/SameBits.h"

namespace UI {

namespace {

using KIV::eRenderStateBlend;
using KIV::eRenderStateMisc;
using KIV::eRenderStatePixelTest;

// Used both for states 10 and 11 in ApplyStencil and as the first clear argument for a texture
// target.
constexpr KIV::uint32 kAllBits = 0xFFFFFFFFu;

// Engine primitive type and primitive count of a primitive command.
int PrimitiveType(KIV::int32 kind) {
  // The command kind indexes the table unchecked, so only the values 0 to 3 may come in, and the
  // order of the draw kinds must match the order of the entries.
  static constexpr int kTypes[4] = {1, 3, 4, 5};
  return kTypes[kind];
}

// Vertices that do not complete a primitive are dropped: 7 vertices in a triangle list give 2
// triangles. A strip of 5 gives 3 triangles, and the default case gives n - 1, so 5 vertices make
// 4 lines. The checks on n keep the unsigned subtraction from wrapping to a huge count when there
// are too few vertices.
KIV::uint32 PrimitiveCount(KIV::int32 kind, KIV::uint32 n) {
  switch (kind) {
    case kDrawTriangleList: return n / 3;
    case kDrawTriangleStrip: return n >= 2 ? n - 2 : 0;
    case kDrawLineList: return n / 2;
    default: return n >= 1 ? n - 1 : 0;
  }
}

// Scales each channel so that 255 becomes 1.0 and 51 becomes 0.2, the form in which the effect
// takes its colours.
KIV::GVector4 ToVector(const KIV::GColor& c) {
  KIV::GVector4 v;
  v.Set(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f);
  return v;
}

void SetStates(KIV::CRenderDeviceStateContext& context, std::initializer_list<std::pair<int, KIV::uint32>> states) {
  for (const auto& state : states) context.SetRenderState(eRenderStatePixelTest, state.first, state.second);
}

}  // namespace

// The techniques lie in pairs, the untextured one at the even index and the textured one after it.
// A result of 0 means no technique: Render then closes the open one and begins none.
KIV::uint32 Renderer::SelectTechnique(const ColorTransform* transform, bool textured) const {
  if (transform == nullptr) return m_techniques[textured ? 1 : 0];
  switch (transform->kind) {
    case ColorTransform::kMaskColors: return m_techniques[textured ? 3 : 2];
    case ColorTransform::kTint: return m_techniques[textured ? 5 : 4];
    // A palette needs a texture to look up, so without one the draw falls back to the plain
    // untextured technique.
    case ColorTransform::kPalette: return textured ? m_paletteTechnique : m_techniques[0];
    default: return 0;
  }
}

// depth counts the masks in use and doubles as the stencil reference. Only a use raises it and
// only an end lowers it; write and erase work at the current level. From depth 0, a write takes
// reference 0, the use raises depth to 1 and takes reference 1, an erase then also takes 1, and
// the end returns to 0.
void Renderer::ApplyStencil(KIV::CRenderDeviceStateContext& context, KIV::int32 kind, int& depth) const {
  const auto useStates = [&context](int reference) {
    SetStates(context, {{0, 15}, {4, 1}, {8, 3}, {9, static_cast<KIV::uint32>(reference)}, {7, 0}, {6, 0}, {5, 0},
                        {10, kAllBits}, {11, kAllBits}});
  };
  switch (kind) {
    case kDrawBeginMaskWrite:
    case kDrawBeginMaskErase:
      // Write and erase differ only in state 7. State 0 goes to 0 here, which is why both the use
      // states and the reset below put it back to 15.
      SetStates(context, {{0, 0}, {4, 1}, {8, 2}, {9, static_cast<KIV::uint32>(depth)}, {20, 1}, {22, 4}, {21, 0},
                          {7, kind == kDrawBeginMaskWrite ? 6u : 7u}, {5, 0}, {6, 0}, {10, kAllBits}, {11, kAllBits}});
      break;
    case kDrawBeginMaskUse:
      ++depth;
      useStates(depth);
      break;
    default:  // end of a mask
      // An end without a matching use leaves depth at 0 rather than making it negative, which
      // would turn into a huge unsigned reference.
      if (depth > 0) --depth;
      if (depth > 0) {
        // An inner mask ended inside an outer one: depth goes from 2 to 1 and the outer mask's
        // states are set again with reference 1.
        useStates(depth);
      } else {
        SetStates(context, {{4, 0}, {8, 7}, {0, 15}});
      }
      break;
  }
}

// Builds a perspective matrix from the camera's frustum and a new angle, and gives it to the
// device only, so the camera keeps its own. The angle is measured from the view axis, half the
// vertical opening: at 45 degrees projection[5] is 1, and with f[0] / f[2] equal to 2
// projection[0] is 0.5, negated when the coordinate system type is not 0.
void Renderer::SetProjection(KIV::CRenderDevice* device, KIV::CCamera* camera, float angle) const {
  const float s = camera->GetCoordSystemType() == 0 ? 1.0f : -1.0f;
  const float* f = camera->GetFrustumParams();
  const float t = f[4] * std::tan(angle);
  const float r = f[2] != 0.0f ? s * t * f[0] / f[2] : 0.0f;
  const float depth = f[5] - f[4];
  float projection[16] = {};
  // Each quotient is guarded, so a zero angle or an empty depth range gives a zero entry instead
  // of an infinity. With f[4] = 1 and f[5] = 101, entries 10 and 14 are 1.01 and -1.01, which take
  // depth 1 to 0 and depth 101 to 1 after the division by w.
  projection[0] = r != 0.0f ? f[4] / r : 0.0f;
  projection[5] = t != 0.0f ? f[4] / t : 0.0f;
  projection[10] = depth != 0.0f ? f[5] / depth : 0.0f;
  projection[11] = 1.0f;
  projection[14] = depth != 0.0f ? -f[4] * f[5] / depth : 0.0f;
  device->SetTransform(2, projection);
}

// Replays the commands in recorded order. Without an effect or a vertex manager the draws are
// skipped, but mask, target and projection commands still take effect.
void Renderer::Render(KIV::CRenderDeviceStateContext& context, KIV::CCamera* camera) {
  KIV::CRenderDevice* device = context.GetDevice();
  if (device == nullptr) return;
  // Copied before any command can replace the device's projection, so that kDrawRestoreProjection
  // has the starting matrix to go back to.
  float keptProjection[16];
  const float* source = camera != nullptr ? camera->GetProjMatrix() : KIV::GMatrix::IDENTITY.m[0];
  for (int i = 0; i < 16; ++i) keptProjection[i] = source[i];

  int depth = 0;
  KIV::uint32 current = 0;
  device->SetInstanceBuffer(nullptr, 0, 0, 1);
  // Receives the states that RenderOnTexture::Begin sets, apart from the caller's context, which
  // takes the stencil states and textures.
  KIV::CRenderDeviceStateContext own(device, true);
  // Picks the one bit a command must carry to be replayed in this pass; a command with mask 3 is
  // replayed for either viewport.
  const KIV::uint32 viewportBit = camera != nullptr && camera->GetViewport()[1] != 0 ? 2u : 1u;
  // Does nothing when no technique is open, so it may be called before any change of state. Since
  // current is set only after a successful begin, begins and ends stay paired.
  const auto endTechnique = [this, &current]() {
    if (current != 0 && m_effect != nullptr) {
      m_effect->EndPass();
      m_effect->EndTechnique();
    }
    current = 0;
  };

  // What the last draw found and left: the screen transform moved by half a pixel, the effect's
  // matrix, colour factor and gamma, and the device's declaration, vertex buffer, instance buffer and
  // texture. Only the commands that are not draws change the target, the device's transforms or its
  // states, so a draw that follows a draw finds them all as the last one left them and sets only
  // what differs.
  KIV::GMatrix toScreen;
  bool afterDraw = false;
  KIV::IVertexBuffer* boundBuffer = nullptr;
  KIV::ITexture* boundTexture = nullptr;
  // What the draws since the first of their run gave the effect's sampler and the device's sampler
  // (null: not known) and the effect's tint: each is a plain value that only these draws set, so a
  // draw that would set the same again leaves it. The first draw of a run sets all it uses.
  KIV::ITexture* sampled = nullptr;
  bool tintKnown = false;
  KIV::GVector4 keptTint[2];

  for (const DrawCommand& command : m_commands) {
    if ((command.viewportMask & viewportBit) == 0) continue;
    // The range test needs the kinds that are not draws to stay contiguous between these two. A
    // command skipped for its viewport never gets here, so it does not break a run of draws.
    if (command.kind >= kDrawBeginMaskWrite && command.kind <= kDrawRestoreProjection) afterDraw = false;
    if (!afterDraw || command.texture != boundTexture) {
      context.SetTexture(eRenderStateMisc, KIV::kMiscTexture, command.texture);
      boundTexture = command.texture;
    }
    device->SetTransform(0, command.transform.m[0]);
    switch (command.kind) {
      case kDrawBeginMaskWrite:
      case kDrawEndMask:
      case kDrawBeginMaskUse:
      case kDrawBeginMaskErase:
        endTechnique();
        ApplyStencil(context, command.kind, depth);
        break;
      case kDrawBeginRenderToTexture:
        endTechnique();
        m_renderOnTexture.Begin(device, command.texture, own, command.camera, command.depthStencil);
        break;
      case kDrawEndRenderToTexture:
        endTechnique();
        m_renderOnTexture.End(device, command.texture, own, command.camera);
        break;
      case kDrawSetPalette:
        // The open technique may stay open across a palette change, because the next draw calls
        // CommitChanges before it draws.
        if (m_paletteHandle != 0 && m_effect != nullptr) {
          m_effect->SetFloat3Array(m_paletteHandle, command.palette, kPaletteSize);
        }
        break;
      case kDrawSetFieldOfView:
        // The angle travels in the translation x of the command's transform.
        if (camera != nullptr) SetProjection(device, camera, command.transform.m[3][0]);
        break;
      case kDrawRestoreProjection:
        if (camera != nullptr) device->SetTransform(2, keptProjection);
        break;
      default: {
        if (m_effect == nullptr || m_vertexManager == nullptr) break;
        if (!afterDraw) {
          KIV::uint32 width = 0;
          KIV::uint32 height = 0;
          device->GetTargetSize(width, height);
          KIV::GMatrix offset = KIV::GMatrix::IDENTITY;
          // Clip space is 2 units wide, so half a pixel is 1 / width: -0.00125 at 800 pixels. The
          // y shift has the opposite sign because clip space points up. The size is read anew for
          // each run, as a render to texture may have changed the target.
          offset.m[3][0] = width != 0 ? -1.0f / static_cast<float>(width) : 0.0f;
          offset.m[3][1] = height != 0 ? 1.0f / static_cast<float>(height) : 0.0f;
          KIV::GMatrix screen;
          device->GetTransform(6, screen.m[0]);
          screen.Multiply(toScreen, offset);
        }
        if (!afterDraw) {
          sampled = nullptr;
          tintKnown = false;
        }
        const ColorTransform* transform = command.hasColorTransform ? &command.colorTransform : nullptr;
        if (transform != nullptr && transform->kind == ColorTransform::kMaskColors) {
          for (int i = 0; i < 3; ++i) {
            const KIV::GVector4 v = ToVector(transform->colors[i]);
            m_effect->SetFloat4(m_maskHandles[i], &v.x);
          }
          // The next tint draw must send both its values again, even if they equal the last ones.
          tintKnown = false;
        } else if (transform != nullptr && transform->kind == ColorTransform::kTint) {
          if (!tintKnown || !SameBits(keptTint[0], transform->tint[0]) || !SameBits(keptTint[1], transform->tint[1])) {
            m_effect->SetFloat4(m_tintHandles[0], &transform->tint[0].x);
            m_effect->SetFloat4(m_tintHandles[1], &transform->tint[1].x);
            keptTint[0] = transform->tint[0];
            keptTint[1] = transform->tint[1];
            // The run's first draw sets its matrix and colour factor after the tint.
            tintKnown = afterDraw;
          }
        }
        if (!afterDraw) {
          static constexpr float kOne[4] = {1.0f, 1.0f, 1.0f, 1.0f};
          m_effect->SetMatrixA(m_matrixHandle, toScreen.m[0]);
          m_effect->SetFloat4(m_colorFactorHandle, kOne);
          m_effect->SetFloat1(m_inverseGammaHandle, m_gamma);
          device->SetVertexDeclaration(m_vertexManager->GetDeclaration());
          device->SetIndexBuffer(nullptr);
        }
        // Draws whose vertices share a buffer differ only in firstVertex, so the buffer is bound
        // again only when it changes.
        if (!afterDraw || command.vertexBuffer != boundBuffer) {
          device->SetVertexBuffer(0, command.vertexBuffer);
          boundBuffer = command.vertexBuffer;
        }
        if (!afterDraw) device->SetInstanceBuffer(nullptr, 0, 0, 1);
        // An untextured draw leaves sampled alone: in a run with texture A, none, then A again,
        // the samplers are set only once.
        const bool sample = command.texture != nullptr && command.texture != sampled;
        if (sample) m_effect->SetSampler(m_samplerHandle, command.texture);
        const KIV::uint32 technique = SelectTechnique(transform, command.texture != nullptr);
        // current outlives a run, so draws separated only by a palette or projection command can
        // go on in the same pass.
        if (technique != current) {
          endTechnique();
          // When the begin yields no pass, current stays 0 and the next draw tries again.
          if (technique != 0 && m_effect->BeginTechnique(device, technique, 2) > 0) {
            m_effect->BeginPassFromIndex(0);
            current = technique;
          }
        }
        // The effect's sampler is set before the technique begins and the device's sampler state
        // after it; only then does the texture count as known.
        if (sample) {
          device->SetSamplerState(0, command.texture, KIV::MinMagMip_Linear_UVW_Clamp);
          sampled = command.texture;
        }
        // Has to follow every parameter set above, since the pass may already be open from an
        // earlier draw.
        m_effect->CommitChanges();
        device->DrawIndexedPrimitive(PrimitiveType(command.kind), static_cast<int>(command.firstVertex),
                                     command.firstVertex, command.vertexCount, 0,
                                     PrimitiveCount(command.kind, command.vertexCount));
        afterDraw = true;
        break;
      }
    }
  }
  endTechnique();
  // Closes targets whose end command is not in this list, before the context holding their states
  // is closed.
  m_renderOnTexture.EndOpen(device);
  own.Close();
}

RenderOnTexture::RenderOnTexture() = default;
RenderOnTexture::~RenderOnTexture() = default;

// Opens one level of a stack, so renders to texture may nest. Each entry owns its target context
// and remembers the camera, which EndOpen needs when no end command supplies one.
void RenderOnTexture::Begin(KIV::CRenderDevice* device, KIV::ITexture* target, KIV::CRenderDeviceStateContext& context,
                            KIV::CCamera* camera, KIV::IDepthStencil*) {
  if (device == nullptr) return;
  m_open.push_back({std::make_unique<KIV::CRenderDeviceTargetContext>(device), camera});
  m_open.back().context->SetOnlyTarget(target);
  device->BeginScene("RenderToTexture");
  device->ClearRenderTarget(kAllBits, 0, 1.0f, 0);
  if (camera != nullptr) camera->BeginCameraUpdate(device);
  // End does not undo these states; they stay in the passed context, which Render closes after the
  // whole list.
  context.SetRenderState(eRenderStateMisc, 43, 0);
  context.SetRenderState(eRenderStatePixelTest, 1, 0);
  context.SetRenderState(eRenderStatePixelTest, 3, 7);
  context.SetRenderState(eRenderStatePixelTest, 2, 0);
  context.SetRenderState(eRenderStateBlend, 33, 1);
  context.SetRenderState(eRenderStateBlend, 34, 4);
  context.SetRenderState(eRenderStateBlend, 35, 5);
  context.SetRenderState(eRenderStatePixelTest, 20, 0);
  context.SetRenderState(eRenderStateMisc, 48, 0);
  context.SetRenderState(eRenderStateBlend, 37, 1);
  context.SetRenderState(eRenderStateBlend, 38, 4);
  context.SetRenderState(eRenderStateBlend, 39, 1);
}

void RenderOnTexture::End(KIV::CRenderDevice* device, KIV::ITexture*, KIV::CRenderDeviceStateContext&,
                          KIV::CCamera* camera) {
  // An end recorded a frame after its begin finds nothing open: that list ended the begin's scene.
  if (device == nullptr || m_open.empty()) return;
  EndLast(device, camera);
}

void RenderOnTexture::EndOpen(KIV::CRenderDevice* device) {
  if (device == nullptr) return;
  while (!m_open.empty()) EndLast(device, m_open.back().camera);
}

// Needs an open entry, which both callers check. It undoes Begin in reverse: the camera update,
// then the resolve while the scene and target are still in place, then the scene, and last the
// target context, which the pop destroys.
void RenderOnTexture::EndLast(KIV::CRenderDevice* device, KIV::CCamera* camera) {
  if (camera != nullptr) camera->EndCameraUpdate(device);
  device->Resolve(31);
  device->EndScene();
  m_open.back().context->Close();
  m_open.pop_back();
}

}  // namespace UI
