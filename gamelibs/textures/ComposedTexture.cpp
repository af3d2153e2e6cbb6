/*
 * Composes one texture from a stack of picture layers, read from an XML file and drawn in file
 * order over an optional base texture. A request queues a single command with the engine's thread
 * manager; when that runs, it draws into the output, or into a temporary target that is converted
 * afterwards. Flat layers are drawn straight onto the target, while projected ones first go
 * through the meshes into the renderer's offscreen targets, with neighbouring normal-blend ones
 * sharing a batch. The engine and an output must be set before a request can draw, and the
 * renderer, which is held without a reference, must live until the command has run.
 */
#include "gamelibs/textures/ComposedTexture.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <strings.h>
#include <vector>

#include "gamelibs/textures/DrawTexturedQuad.h"
#include "gamelibs/textures/RenderAccess.h"
#include "kiv/core/Hash.h"
#include "kiv/core/LogContext.h"
#include "kiv/core/Registry.h"
#include "kiv/core/TString.h"
#include "kiv/engine/Engine.h"
#include "kiv/render/Effect.h"
#include "kiv/render/LODModel.h"
#include "kiv/render/MaterialParams.h"
#include "kiv/render/RenderContexts.h"
#include "kiv/render/RenderDevice.h"
#include "kiv/threads/ThreadManager.h"
#include "xmllib/ZL_XmlDoc.h"
#include "xmllib/ZL_XmlText.h"
#include "gamelibs/GameLibraryLogs.h"

// A static inside a function is built on first use, so start-up code elsewhere can log through it
// whatever order the files' statics are initialised in.
const KIV::LogContext& ComposedTextureLog() {
  static const KIV::LogContext log("/ComposedTexture");
  return log;
}

// Built at start-up with the other log contexts.
[[maybe_unused]] static const KIV::LogContext& g_composedTextureLogAtStartUp = ComposedTextureLog();

namespace {

const KIV::LogContext& ComposerLog() {
  return ::ComposedTextureLog();
}

constexpr KIV::uint32 kTargetTextureClass = 0x5DF033FBu;
constexpr KIV::uint32 kProjectionMaterialClass = 0x6B56496Eu;
constexpr KIV::uint32 kPictureSemantic = 0x264084FEu;
constexpr KIV::uint32 kFormatA8R8G8B8 = 21;
constexpr KIV::uint32 kFormatX8R8G8B8 = 22;
constexpr KIV::uint32 kWhite = 0xFFFFFFFFu;
constexpr float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

std::atomic<int> g_composedCount{0};

// The slot owns one reference. The new texture is referenced before the old one is released, in
// case the old one holds the last reference to it. Passing the texture already in the slot changes
// nothing.
void ReplaceTexture(KIV::ITexture*& slot, KIV::ITexture* texture) {
  if (texture == slot) return;
  if (texture != nullptr) texture->AddRef();
  KIV::SafeRelease(slot);
  slot = texture;
}

// On a missing attribute the function returns false and leaves the output as it was. Callers reuse
// one string for several attributes, so they must test the result before reading it.
bool LayerAttribute(CZL_XmlElement* element, const char16_t* name, std::string& out) {
  if (!element->HasAttribute(name)) return false;
  char text[1024];
  ZLXmlText::Utf16ToLatin1(element->GetAttributeW(name), text, sizeof text);
  out = text;
  return true;
}

// "%i" of a channel number 0 to 3; other numbers would index outside the matrix and are ignored.
bool Channel(CZL_XmlElement* element, const char16_t* name, int* out) {
  std::string text;
  int channel = -1;
  // "%i" also takes hexadecimal and stops at the first character that does not fit, so "0x3" gives
  // 3 and "2b" gives 2. The output is written only after the range check, so a refused value
  // leaves the caller's variable alone.
  if (!LayerAttribute(element, name, text) || std::sscanf(text.c_str(), "%i", &channel) != 1) return false;
  if (channel < 0 || channel > 3) return false;
  *out = channel;
  return true;
}

// The blend-mode names; a layer's mode is the index of its name, 2 for any other name.
const KIV::TString<char16_t> kBlendModeNames[2] = {u"Normal", u"Multiply"};

KIV::int32 BlendModeOf(const char16_t* name) {
  for (KIV::int32 i = 0; i < 2; ++i) {
    // A null name is compared as an empty one, matches neither entry and so ends as kOther.
    if (kBlendModeNames[i] == (name != nullptr ? name : u"")) return i;
  }
  return CLayer2D::kOther;
}

// Ignores case, and anything else counts as false, including "1", "yes" and an empty value.
bool IsTrue(const std::string& text) { return strcasecmp(text.c_str(), "true") == 0; }

void ColourFloats(const KIV::uint8 colour[4], float out[4]) {
  for (int i = 0; i < 4; ++i) out[i] = colour[i] / 255.0f;
}

// Byte 0 comes from the lowest eight bits: 0xFF0080FF gives 255, 128, 0, 255. ComposeLayers packs
// a layer's colour in the same order, so the two have to change together.
void Uint8FromColour(KIV::uint32 colour, KIV::uint8 out[4]) {
  for (int i = 0; i < 4; ++i) out[i] = static_cast<KIV::uint8>(colour >> (8 * i));
}

// Set again before each draw onto the composition target, because the offscreen work in between
// changes the same settings; ExpandAlphaMask, for one, sets number 33 to 0 on the context it is
// handed.
void SetBlendStates(KIV::CRenderDeviceStateContext& states) {
  states.SetRenderState(KIV::eRenderStateBlend, 33, 1);
  states.SetRenderState(KIV::eRenderStateBlend, 34, 4);
  states.SetRenderState(KIV::eRenderStateBlend, 35, 5);
}

}  // namespace

// Turns backslashes into slashes and resolves "." and ".." without touching the disk. For example,
// "Data\Tex\..\Art\Nick.tga" is split into Data, Tex, .., Art and the file name; the ".." removes
// Tex, and the result is "Data/Art/Nick.tga".
std::string NormalizeTexturePath(const std::string& path) {
  if (path.empty()) return path;
  std::string text = path;
  for (char& c : text) {
    if (c == '\\') c = '/';
  }
  std::string drive;
  const size_t colon = text.find(':');
  // A colon counts as the end of a drive only when no slash comes before it. Without any slash,
  // find returns npos, which is larger than any position, so the test still holds.
  if (colon != std::string::npos && text.find('/') > colon) {
    drive = text.substr(0, colon + 1);
    text.erase(0, colon + 1);
  }
  const size_t slash = text.rfind('/');
  const std::string file = slash == std::string::npos ? text : text.substr(slash + 1);
  const std::string folders = slash == std::string::npos ? std::string() : text.substr(0, slash);
  std::vector<std::string> kept;
  size_t start = 0;
  // The "<=" lets an empty folder text run once; its single empty part is then skipped. After the
  // last part, start is one past the size, and that ends the loop.
  while (start <= folders.size()) {
    size_t end = folders.find('/', start);
    if (end == std::string::npos) end = folders.size();
    const std::string part = folders.substr(start, end - start);
    if (part == "..") {
      // A ".." with no folder left to remove is simply dropped.
      if (!kept.empty()) kept.pop_back();
    } else if (!part.empty() && part != ".") {
      kept.push_back(part);
    }
    start = end + 1;
  }
  std::string result = drive;
  for (const std::string& part : kept) result += part + "/";
  return result + file;
}

// --- layers

CLayer2D::CLayer2D() { std::memcpy(m_channels, kIdentity, sizeof m_channels); }

CLayer2D::~CLayer2D() { KIV::SafeRelease(m_texture); }

void CLayer2D::CopyTo(CLayer2D& other) const {
  other.m_enabled = m_enabled;
  other.m_blendMode = m_blendMode;
  std::memcpy(other.m_colour, m_colour, sizeof m_colour);
  // Goes through SetTexture so that both layers hold a reference of their own and either can be
  // deleted first.
  other.SetTexture(m_texture);
  std::memcpy(other.m_channels, m_channels, sizeof m_channels);
}

CLayer2D* CLayer2D::Clone() const {
  auto* clone = new CLayer2D();
  CopyTo(*clone);
  return clone;
}

void CLayer2D::SetTexture(KIV::ITexture* texture) { ReplaceTexture(m_texture, texture); }

KIV::ITexture* CLayer2D::LoadPicture(const std::string& textureFolder, const char* attribute, KIV::CRenderDevice* device) {
  if (device == nullptr) device = KIV::CRenderDevice::GetDefault();
  // The three parts are joined as they are, so the folder must end in a separator: "Data/Tex/" and
  // "Nick" give "Data/Tex/Nick.tga".
  const std::string path = NormalizeTexturePath(textureFolder + attribute + ".tga");
  const char* backslash = std::strrchr(attribute, '\\');
  // The texture's name is the part after the last backslash, so "Suit\Nick" is loaded from the
  // Suit folder but named "Nick". The caller owns the returned reference.
  const char* name = backslash != nullptr ? backslash + 1 : attribute;
  return device->CreateTextureFromFile(path.c_str(), name, 4, 3, 0, 1);
}

// Returns whether the layer can be drawn, and LoadLayers deletes it when the answer is no. The
// name is read before anything can fail; blend mode, colour and channels are reached only if there
// is a texture attribute.
bool CLayer2D::Load(CZL_XmlElement* element, const std::string& textureFolder, KIV::CRenderDevice* device) {
  std::string text;
  if (LayerAttribute(element, u"name", text)) m_name = text;
  std::string picture;
  if (!LayerAttribute(element, u"texture", picture)) return false;
  KIV::ITexture* texture = LoadPicture(textureFolder, picture.c_str(), device);
  SetTexture(texture);
  // SetTexture has taken a reference for the layer, so the one that came from loading is given up
  // here. Without this the picture would outlive its layer.
  KIV::SafeRelease(texture);
  if (element->HasAttribute(u"blend")) m_blendMode = BlendModeOf(element->GetAttributeW(u"blend"));
  int r, g, b;
  // All three numbers must parse, or the layer keeps its previous colour. Each is cut to eight
  // bits, so 300 becomes 44, and alpha is set to 255 because the attribute has no fourth value.
  if (LayerAttribute(element, u"color", text) && std::sscanf(text.c_str(), "%i,%i,%i", &r, &g, &b) == 3) {
    m_colour[0] = static_cast<KIV::uint8>(r);
    m_colour[1] = static_cast<KIV::uint8>(g);
    m_colour[2] = static_cast<KIV::uint8>(b);
    m_colour[3] = 255;
  }
  int channel;
  if (Channel(element, u"text_channel", &channel)) {
    // Clears the matrix and fills one row with ones: channel 1 sets elements 4 to 7, so that one
    // source channel feeds all four outputs.
    std::memset(m_channels, 0, sizeof m_channels);
    for (int c = 0; c < 4; ++c) m_channels[channel * 4 + c] = 1.0f;
  }
  if (Channel(element, u"alpha_channel", &channel)) {
    // Replaces the last column only, which is why it must follow the text channel, whose clearing
    // would erase it. With text channel 0 and alpha channel 2, the ones end up in elements 0, 1, 2
    // and 11.
    for (int r2 = 0; r2 < 4; ++r2) m_channels[r2 * 4 + 3] = 0.0f;
    m_channels[channel * 4 + 3] = 1.0f;
  }
  m_enabled = m_texture != nullptr;
  return m_enabled;
}

void CLayer2D::RenderOffscreen(CComposedTexture&, CComposedTextureRender&, bool) {}

void CLayer2D::Draw(CComposedTextureRender& renderer) {
  // Every layer draw needs the blend effect.
  KIV::EffectWrapper* effect = renderer.m_blend;
  if (effect == nullptr) return;
  KIV::CRenderDeviceStateContext states(renderer.m_device, true);
  effect->SetTexture("g_Pass0_Texture", GetDrawTexture());
  states.SetTexture(KIV::eRenderStateMisc, KIV::kMiscTexture, GetDrawTexture());
  float colour[4];
  ColourFloats(m_colour, colour);
  effect->SetFloats("g_v4MultiplyColor", colour, 4);
  effect->SetFloats("g_channelsSelector", m_channels, 16);
  const float flip = 0.0f;
  if (effect->HasParam("g_fFlipY")) effect->SetFloats("g_fFlipY", &flip, 1);
  // Multiply differs from the normal mode by this one setting, laid over those that SetBlendStates
  // made just before the draw.
  if (m_blendMode == kMultiply) states.SetRenderState(KIV::eRenderStateBlend, 34, 8);
  const bool begun = m_blendMode != kOther && effect->BeginTechnique(renderer.m_device, "Normal") > 0;
  effect->BeginPass(0);
  if (renderer.m_device != nullptr) renderer.m_device->DrawFullscreenQuad2d(-1, -1, begun ? "Normal" : "");
  effect->EndPass();
  // Only a technique that was really begun is ended; BeginTechnique may report no passes.
  if (begun) effect->EndTechnique();
  states.Close();
}

CLayer3D::CLayer3D() { std::memcpy(m_projector, kIdentity, sizeof m_projector); }

CLayer3D::~CLayer3D() { KIV::SafeRelease(m_mask); }

CLayer2D* CLayer3D::Clone() const {
  auto* clone = new CLayer3D();
  CopyTo(*clone);
  // The projection, tiling and mask go on top of what CopyTo shares. The recorded render target is
  // not copied, since each projection sets it anew. The caller owns the clone.
  std::memcpy(clone->m_projector, m_projector, sizeof m_projector);
  clone->SetMask(m_mask);
  clone->m_tileU = m_tileU;
  clone->m_tileV = m_tileV;
  std::memcpy(clone->m_maskChannel, m_maskChannel, sizeof m_maskChannel);
  return clone;
}

void CLayer3D::SetMask(KIV::ITexture* texture) { ReplaceTexture(m_mask, texture); }

bool CLayer3D::Load(CZL_XmlElement* element, const std::string& textureFolder, KIV::CRenderDevice* device) {
  // The result is kept and not acted on at once; it is combined with the mask at the end, since a
  // projected layer needs both pictures.
  const bool picture = CLayer2D::Load(element, textureFolder, device);
  std::string text;
  if (!LayerAttribute(element, u"mask", text)) return false;
  KIV::ITexture* mask = LoadPicture(textureFolder, text.c_str(), device);
  SetMask(mask);
  KIV::SafeRelease(mask);
  // "tile" sets both directions and the two specific attributes then override it, so tile="true"
  // with tileV="false" repeats along U only. Reading them in another order would lose the
  // override.
  if (LayerAttribute(element, u"tile", text)) m_tileU = m_tileV = IsTrue(text);
  if (LayerAttribute(element, u"tileU", text)) m_tileU = IsTrue(text);
  if (LayerAttribute(element, u"tileV", text)) m_tileV = IsTrue(text);
  if (LayerAttribute(element, u"matrix", text)) {
    float v[12];
    const int parsed = std::sscanf(text.c_str(), "%f,%f,%f,%f,%f,%f,%f,%f,%f,%f,%f,%f", &v[0], &v[1], &v[2], &v[3], &v[4],
                                   &v[5], &v[6], &v[7], &v[8], &v[9], &v[10], &v[11]);
    // The reset comes before the count is checked, so a list of 11 numbers gives the identity and
    // not a half-filled matrix. Twelve numbers fill four rows of three, the last three landing in
    // elements 12 to 14, and the fourth column stays 0, 0, 0, 1.
    std::memcpy(m_projector, kIdentity, sizeof m_projector);
    if (parsed == 12) {
      for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 3; ++c) m_projector[r * 4 + c] = v[r * 3 + c];
      }
    }
  }
  int channel;
  if (Channel(element, u"mask_channel", &channel)) {
    for (float& component : m_maskChannel) component = 0.0f;
    m_maskChannel[channel] = 1.0f;
  }
  m_enabled = picture && m_mask != nullptr;
  return m_enabled;
}

// Draws the meshes with this layer's picture and mask projected onto them, into whatever target is
// bound. The caller chooses target, colour and pass: pass 1 is the extra alpha pass, which applies
// when there is no separate mask target.
void CLayer3D::DrawProjection(KIV::CRenderDeviceStateContext&, CComposedTexture& texture, CComposedTextureRender& renderer,
                              KIV::uint32 colour, int pass) {
  // Without the projection material there is nothing to project with.
  KIV::Material* material = renderer.m_projection;
  KIV::CRenderDevice* device = texture.GetDevice();
  if (material == nullptr || device == nullptr) return;
  // M applied to 2q - 1: rows 0 to 2 doubled, row 3 minus the sum of the rows before doubling.
  float m[16];
  std::memcpy(m, m_projector, sizeof m);
  for (int c = 0; c < 3; ++c) {
    m[12 + c] = m_projector[12 + c] - (m_projector[c] + m_projector[4 + c] + m_projector[8 + c]);
    for (int r = 0; r < 3; ++r) m[r * 4 + c] = 2.0f * m_projector[r * 4 + c];
  }
  float projection[16];
  // With an identity projector, m sends 0 to -1, 0.5 to 0 and 1 to 1, so its inverse takes
  // positions from -1..1 to picture coordinates 0..1. A projector that cannot be inverted, such as
  // one with a zero row, falls back to the identity.
  if (!KIV::InvertMatrix(m, projection)) std::memcpy(projection, kIdentity, sizeof projection);
  m_result = device->GetRenderTarget(0);
  material->SetResource(kPictureSemantic, m_texture);
  material->SetUnknownResource(KIV::Hash32("g_Pass0_Mask") & 0x7FFFFFFFu, m_mask);
  KIV::EffectWrapper* effect = material->GetEffect();
  const bool constAlpha = pass == 1 && renderer.m_maskTarget0 == nullptr;
  // The alpha pass overrides tiling, so the four tiling techniques are considered only for an
  // ordinary pass.
  const char* technique = constAlpha          ? "ConstAlphaAsMask"
                          : m_tileU && m_tileV ? "Generic_tileUV"
                          : m_tileU            ? "Generic_tileU"
                          : m_tileV            ? "Generic_tileV"
                                               : "Generic_border";
  material->SetTechniqueByName(technique);
  if (effect != nullptr) {
    float half[2] = {0.0f, 0.0f};
    // Half a texel of the picture: 256 pixels wide gives 0.5 / 256, about 0.00195. The size check
    // avoids a division by zero.
    if (m_texture != nullptr && m_texture->GetWidth() > 0 && m_texture->GetHeight() > 0) {
      half[0] = 0.5f / m_texture->GetWidth();
      half[1] = 0.5f / m_texture->GetHeight();
    }
    effect->SetFloats("g_v2TexHalfpixel", half, 2);
    KIV::uint8 bytes[4];
    Uint8FromColour(colour, bytes);
    float rgba[4];
    ColourFloats(bytes, rgba);
    effect->SetFloats("g_v4MultiplyColor", rgba, 4);
    // Two scale and offset pairs, the second undoing the first. Alpha 0 becomes 1/255 and alpha 1
    // stays 1; going back, 1/255 times 255/254 minus 1/254 is 0 again. The drawn alpha therefore
    // never reaches 0. The plain set leaves values unchanged.
    const float constScale[4] = {254.0f / 255.0f, 1.0f / 255.0f, 255.0f / 254.0f, -1.0f / 254.0f};
    const float plain[4] = {1, 0, 1, 0};
    effect->SetFloats("g_v4AlphaScaleOffset", constAlpha ? constScale : plain, 4);
    effect->SetFloats("g_channelsSelector", m_maskChannel, 4);
  }
  KIV::CRenderDeviceStateContext states(device, false);
  texture.DrawMeshes(states, material, projection);
}

// Projects the same meshes a second time, under blend settings of its own. Callers use it only
// when the renderer has no mask target. The settings sit in a separate context that is closed at
// the end, and SetBlendStates is applied again before the layer is drawn.
void CLayer3D::DrawConstAlphaPass(KIV::CRenderDeviceStateContext&, CComposedTexture& texture, CComposedTextureRender& renderer) {
  KIV::CRenderDeviceStateContext states(texture.GetDevice(), true);
  states.SetRenderState(KIV::eRenderStateBlend, 33, 1);
  states.SetRenderState(KIV::eRenderStateBlend, 37, 0);
  states.SetRenderState(KIV::eRenderStateBlend, 36, 4);
  states.SetRenderState(KIV::eRenderStateBlend, 34, 1);
  states.SetRenderState(KIV::eRenderStateBlend, 35, 1);
  states.SetRenderState(KIV::eRenderStatePixelTest, 0, 8);
  DrawProjection(states, texture, renderer, kWhite, 1);
  states.Close();
}

void CLayer3D::RenderOffscreen(CComposedTexture& texture, CComposedTextureRender& renderer, bool skipExpansion) {
  KIV::CRenderDevice* device = texture.GetDevice();
  if (device == nullptr) return;
  KIV::CRenderDeviceTargetContext targets(device);
  KIV::CRenderDeviceStateContext states(device, true);
  states.SetRenderState(KIV::eRenderStateBlend, 33, 1);
  states.SetRenderState(KIV::eRenderStatePixelTest, 20, 0);
  states.SetRenderState(KIV::eRenderStateMisc, 43, 0);
  m_result = renderer.m_colourTarget0;
  device->SetRenderTarget(0, renderer.m_colourTarget0);
  // The second target is optional; without it the mask has to travel in the colour target's alpha,
  // which is why the extra alpha pass below depends on the same test.
  if (renderer.m_maskTarget0 != nullptr) device->SetRenderTarget(1, renderer.m_maskTarget0);
  device->ClearRenderTarget(1, 0, 1.0f, 0);
  // White, because this route is followed by Draw, which multiplies by the layer's colour. Passing
  // the colour here as well would apply it twice. Batched layers do the opposite.
  DrawProjection(states, texture, renderer, kWhite, 0);
  if (!skipExpansion && renderer.m_maskTarget0 == nullptr) DrawConstAlphaPass(states, texture, renderer);
  device->Resolve(0x50006);
  if (!skipExpansion) texture.ExpandAlphaMask(targets, states, renderer);
  states.Close();
  targets.Close();
}

// --- renderer

CComposedTextureRender::~CComposedTextureRender() {
  KIV::SafeRelease(m_colourTarget0);
  KIV::SafeRelease(m_colourTarget1);
  KIV::SafeRelease(m_maskTarget0);
  KIV::SafeRelease(m_maskTarget1);
  KIV::SafeRelease(m_projection);
  KIV::SafeRelease(m_expand);
  KIV::SafeRelease(m_blend);
}

void CComposedTextureRender::Init(KIV::CRenderDevice* device, const char* shaderFolder) {
  if (m_initialised) return;
  // Set before loading, so an effect that fails to load is not tried again on a later call. It
  // stays null, and the drawing code tests for that and skips its step.
  m_initialised = true;
  m_device = device != nullptr ? device : KIV::CRenderDevice::GetDefault();
  const std::string folder = shaderFolder != nullptr ? shaderFolder : "";
  // File names are appended directly, so the shader folder must end in a separator. The projection
  // effect is reached through a material, unlike the other two, because the meshes are drawn with
  // a material.
  KIV::EffectWrapper* projection = m_device->LoadEffect((folder + "CTProjectUV.fx").c_str(), KIV::SInitEffectParams::DEFAULT);
  if (projection != nullptr) {
    m_projection = KIV::CMaterialManager::Create(kProjectionMaterialClass, 1);
    if (m_projection != nullptr) m_projection->BindEffect(projection, 3);
    projection->Release();
  }
  m_expand = m_device->LoadEffect((folder + "CTExpand.fx").c_str(), KIV::SInitEffectParams::DEFAULT);
  m_blend = m_device->LoadEffect((folder + "CTBlend.fx").c_str(), KIV::SInitEffectParams::DEFAULT);
}

// --- composed texture

CComposedTexture::SynchCmdComposeTexture::~SynchCmdComposeTexture() {
  // Covers a command that is destroyed without having run: the texture would otherwise keep a
  // dangling pointer and refuse each later request as already pending. The comparison leaves a
  // newer command alone.
  if (m_target != nullptr && m_target->m_pending == this) m_target->m_pending = nullptr;
}

// The result says whether the command is finished. True ends it, also when its texture is gone;
// false keeps it queued for a later synchronisation point.
void CComposedTexture::SynchCmdComposeTexture::Run() {
  if (m_target == nullptr) {
    m_result = true;  // nothing left to compose
    return;
  }
  // A lost device defers the composition: the command stays and runs again.
  if (m_target->GetDevice()->GetCooperativeStatus() < 0) {
    m_result = false;
    return;
  }
  m_target->Update(m_target->m_renderer, m_target->m_skipExpansion);
  // Both links are cut once the work is done: the texture can queue a new command, and this
  // command's destructor finds no texture to touch.
  m_target->m_pending = nullptr;
  m_target = nullptr;
  m_result = true;
}

CComposedTexture* CComposedTexture::Create() { return KIV::NewObject<CComposedTexture>(); }

CComposedTexture::CComposedTexture() : KIV::ITexture2d("", 0, 0, 0, 0) {}

CComposedTexture::~CComposedTexture() {
  ClearLayers();
  KIV::SafeRelease(m_output);
  KIV::SafeRelease(m_base);
  if (m_pending != nullptr) {
    SynchCmdComposeTexture* command = m_pending;
    // The command is detached before it is removed, so neither its destructor nor a late run can
    // reach the texture being destroyed. If there is no thread manager to ask, a detached command
    // still ends harmlessly, as Run then has nothing to do.
    command->m_target = nullptr;
    m_pending = nullptr;
    KIV::CThreadManager* threads = m_engine != nullptr ? m_engine->GetThreadManager() : nullptr;
    if (threads != nullptr) threads->Remove(command);
  }
}

KIV::CRenderDevice* CComposedTexture::GetDevice() const { return EngineRenderDevice(m_engine); }

// Adds layers in document order, which is also drawing order, so later elements cover earlier
// ones. Existing layers are kept. The result is true on every path, so callers learn from the
// layer count and not from the result whether anything was loaded.
bool CComposedTexture::LoadLayers(const char* configFile, const char* textureFolder, KIV::CRenderDevice* device) {
  CZL_XmlMng* xml = CZL_XmlMng::GetInstance();
  CZL_XmlDoc* doc = xml != nullptr && configFile != nullptr ? xml->OpenDocument(configFile, true) : nullptr;
  if (doc == nullptr) {
    ComposerLog().Info("layer file \"%s\" not opened: no layers", configFile != nullptr ? configFile : "");
    return true;
  }
  const std::string folder = textureFolder != nullptr ? textureFolder : "";
  if (xml->ReadOrWrite(doc, false) && doc->GetRoot() != nullptr) {
    for (CZL_XmlElement* child = doc->GetRoot()->GetFirstChild(); child != nullptr; child = child->GetNext()) {
      if (!child->IsElement()) continue;
      CLayer2D* layer = nullptr;
      if (ZLXmlText::EqualsLatin1(child->GetNameW(), "Layer2D")) {
        layer = new CLayer2D();
      } else if (ZLXmlText::EqualsLatin1(child->GetNameW(), "Layer3D")) {
        layer = new CLayer3D();
      } else {
        continue;
      }
      if (layer->Load(child, folder, device)) {
        // From here on the texture owns the layer, and ClearLayers or RemoveLayer deletes it. A
        // layer that failed to load is deleted at once, so the list holds drawable layers when
        // loading ends.
        m_layers.PushBack(layer);
      } else {
        delete layer;
      }
    }
  }
  xml->Close(doc);
  return true;
}

// The composed texture has no pixels of its own and reports the output's size and format, with a
// single level. This has to run after each change of output, because ExpandAlphaMask computes its
// texel size from these values.
void CComposedTexture::InitialiseFromOutput() {
  m_width = m_output != nullptr ? m_output->GetWidth() : 0;
  m_height = m_output != nullptr ? m_output->GetHeight() : 0;
  m_levels = m_output != nullptr ? 1 : 0;
  m_format = m_output != nullptr ? m_output->GetFormat() : 0;
}

// Models and meshes are matched by index when drawn, so the two arrays must be in the same order.
void CComposedTexture::Setup(const KIV::CGrowableArray<KIV::CLODModel3d*>& models,
                             const KIV::CGrowableArray<KIV::CMesh*>& meshes, KIV::ITexture* base, KIV::uint32 flags) {
  m_models = models;
  m_meshes = meshes;
  char name[32];
  // The counter is atomic, so textures set up on different threads still get different numbers.
  // The longest result, nine characters plus a full integer, fits in the buffer.
  std::snprintf(name, sizeof name, "Composed %i", g_composedCount.fetch_add(1));
  SetName(name);
  ReplaceTexture(m_base, base);
  if ((flags & 2u) != 0 && m_base != nullptr) {
    // With bit 1 set, the output is created here in the base's size. A DXT1 base gets the format
    // without alpha, other formats the one with it. The device comes from the engine, so SetEngine
    // has to be called first in this case.
    const KIV::uint32 format = m_base->GetFormat() == KIV::MakeFourCC('D', 'X', 'T', '1') ? kFormatX8R8G8B8 : kFormatA8R8G8B8;
    KIV::ITexture* output = GetDevice()->CreateTexture(m_base->GetClassID(), "TextureComposer", m_base->GetWidth(),
                                                        m_base->GetHeight(), 1, format, 6);
    KIV::SafeRelease(m_output);
    // The new texture's reference moves straight into the member, so no AddRef is needed, unlike
    // in SetOutputTexture.
    m_output = output;
  }
  InitialiseFromOutput();
}

void CComposedTexture::SetOutputTexture(KIV::ITexture* texture) {
  if (texture == m_output) return;
  ReplaceTexture(m_output, texture);
  InitialiseFromOutput();
}

void CComposedTexture::SetEngine(KIV::CEngine* engine) { m_engine = engine; }

void CComposedTexture::RequestCompose(CComposedTextureRender* renderer, bool skipExpansion) {
  // Stored before the pending check, so the values of the latest request are the ones the waiting
  // command uses. Two requests before one synchronisation point give one composition, with the
  // second request's settings.
  m_renderer = renderer;
  m_skipExpansion = skipExpansion;
  // One command per texture: a request made while one is pending is served by it.
  if (m_pending != nullptr) return;
  KIV::CThreadManager* threads = m_engine != nullptr ? m_engine->GetThreadManager() : nullptr;
  SynchCmdComposeTexture* command = threads != nullptr ? threads->CreateSync<SynchCmdComposeTexture>(this) : nullptr;
  // Without an engine or a thread manager nothing is queued, and a later request can try again
  // because no command was recorded.
  if (command == nullptr) return;
  m_pending = command;
  threads->Add(command);
}

void CComposedTexture::ClearLayers() {
  for (CLayer2D* layer : m_layers) delete layer;
  m_layers.Clear();
}

// Deletes the layer only if this texture holds it; an unknown pointer is left alone. The loop ends
// right after the erase, since the indices behind it have shifted.
void CComposedTexture::RemoveLayer(CLayer2D* layer) {
  for (int i = 0; i < m_layers.Count(); ++i) {
    if (m_layers[i] != layer) continue;
    m_layers.EraseAt(i);
    delete layer;
    return;
  }
}

// With duplicate names the first layer in drawing order is returned. A null name finds nothing.
CLayer2D* CComposedTexture::FindLayer(const char* name) const {
  for (CLayer2D* layer : m_layers) {
    if (name != nullptr && layer->m_name == name) return layer;
  }
  return nullptr;
}

void CComposedTexture::Update(CComposedTextureRender* renderer, bool skipExpansion) {
  // Without an output there is nothing to receive the composition.
  if (m_output == nullptr || renderer == nullptr) return;
  KIV::CRenderDevice* device = GetDevice();
  device->BeginScene("CComposedTexture::Update");
  KIV::ITexture* target = m_output;
  // The extra reference lets both cases end with the same Release: it pairs either with this
  // AddRef or with the creation of the temporary target.
  target->AddRef();
  if ((m_output->GetUsage() & KIV::CRenderDevice::kUsageRenderTarget) == 0) {
    KIV::ITexture* composer = device->CreateTexture(kTargetTextureClass, "TextureComposer", m_output->GetWidth(),
                                                    m_output->GetHeight(), 1, m_output->GetFormat(),
                                                    KIV::CRenderDevice::kUsageRenderTarget);
    // If the temporary target cannot be created, drawing goes on into the output itself, and the
    // conversion further down is then skipped.
    if (composer != nullptr) {
      target->Release();
      target = composer;
    }
  }
  m_target = target;
  KIV::CRenderDeviceTargetContext targets(device);
  KIV::CRenderDeviceStateContext states(device, true);
  targets.SetOnlyTarget(target);
  states.SetRenderState(KIV::eRenderStateBlend, 33, 0);
  states.SetRenderState(KIV::eRenderStatePixelTest, 0, 15);
  states.SetRenderState(KIV::eRenderStatePixelTest, 20, 0);
  states.SetRenderState(KIV::eRenderStateMisc, 43, 0);
  if (m_base != nullptr) {
    DrawTexturedQuad(device, m_base, 0, 0, 1, 1, 0, 0, 1, 1, kWhite, KIV::MinMagMip_Linear_UVW_Clamp, false, &states);
  } else {
    // The target may still hold an earlier composition, and with no base to cover it the layers
    // would be drawn over that.
    device->ClearRenderTarget(1, 0, 1.0f, 0);
  }
  SetBlendStates(states);
  ComposeLayers(targets, states, target, *renderer, skipExpansion);
  device->Resolve(0x10002);
  if (target != m_output) {
    // The temporary target is unbound before it is read as the source of the conversion, and the
    // conversion itself must wait until the layers have been drawn and resolved.
    device->ResetRenderTargets(0);
    device->ConvertTexture(target, m_output);
  }
  m_target = nullptr;
  target->Release();
  states.Close();
  targets.Close();
  device->EndScene();
  int enabled = 0;
  for (int i = 0; i < m_layers.Count(); ++i) enabled += m_layers[i] != nullptr && m_layers[i]->m_enabled ? 1 : 0;
  ComposerLog().Info("composed into %ux%u: %d of %d layer(s) drawn over %s", m_output->GetWidth(), m_output->GetHeight(),
                     enabled, m_layers.Count(), m_base != nullptr ? "the base texture" : "a cleared target");
}

// Ends a batch: finishes the offscreen picture, goes back to the composition target and blends the
// batch in with a single draw of its last layer. The two pops match the pushes that ComposeLayers
// makes when it opens the batch, in reverse order, so it must be called exactly once for each
// batch.
void CComposedTexture::FlushBatch(KIV::CRenderDeviceTargetContext& targets, KIV::CRenderDeviceStateContext& states,
                                  CComposedTextureRender& renderer, CLayer3D* last, bool skipExpansion, bool atEnd) {
  KIV::CRenderDevice* device = GetDevice();
  if (!skipExpansion && renderer.m_maskTarget0 == nullptr) last->DrawConstAlphaPass(states, *this, renderer);
  device->Resolve(0x50006);
  if (!skipExpansion && (!atEnd || renderer.m_colourTarget0 != nullptr)) ExpandAlphaMask(targets, states, renderer);
  device->PopRenderStates();
  device->PopRenderTargets();
  device->SetRenderTarget(0, m_target);
  SetBlendStates(states);
  states.SetRenderState(KIV::eRenderStatePixelTest, 20, 0);
  // The colours were applied while projecting.
  KIV::uint8 colour[4];
  std::memcpy(colour, last->m_colour, sizeof colour);
  // Drawing with the real colour would multiply by it twice: 128 would give about 0.5 in the
  // projection and 0.25 after this draw. The colour is put back afterwards because the next
  // composition projects with it again.
  std::memset(last->m_colour, 255, sizeof last->m_colour);
  last->Draw(renderer);
  std::memcpy(last->m_colour, colour, sizeof colour);
}

// Keeps the stacking order while sharing offscreen work. With projected layers A and B, a flat
// layer C and a projected D, A and B are drawn together, flushed when C arrives, then C is drawn,
// and D forms a new batch that is flushed after the loop. A projected layer with another blend
// mode also closes the batch and is drawn by itself.
void CComposedTexture::ComposeLayers(KIV::CRenderDeviceTargetContext& targets, KIV::CRenderDeviceStateContext& states,
                                     KIV::ITexture* target, CComposedTextureRender& renderer, bool skipExpansion) {
  KIV::CRenderDevice* device = GetDevice();
  m_target = target;
  SetBlendStates(states);
  CLayer3D* batch = nullptr;  // the last layer of the open batch
  for (CLayer2D* layer : m_layers) {
    if (layer == nullptr || !layer->m_enabled) continue;
    if (layer->Is3D() && layer->m_blendMode == CLayer2D::kNormal) {
      if (batch == nullptr) {
        device->PushRenderTargets();
        device->PushRenderStates();
        states.SetRenderState(KIV::eRenderStateBlend, 33, 1);
        states.SetRenderState(KIV::eRenderStatePixelTest, 20, 0);
        states.SetRenderState(KIV::eRenderStateMisc, 43, 0);
        if (renderer.m_colourTarget0 != nullptr) {
          device->SetRenderTarget(0, renderer.m_colourTarget0);
          if (renderer.m_maskTarget0 != nullptr) device->SetRenderTarget(1, renderer.m_maskTarget0);
          // Cleared once, when the batch opens, so that the later layers of the batch add to the
          // same picture.
          device->ClearRenderTarget(1, 0, 1.0f, 0);
        } else {
          device->SetRenderTarget(0, m_target);
        }
      }
      batch = static_cast<CLayer3D*>(layer);
      KIV::uint32 colour = 0;
      for (int i = 0; i < 4; ++i) colour |= static_cast<KIV::uint32>(batch->m_colour[i]) << (8 * i);
      // Each layer is projected in its own colour, since the one draw that ends the batch could
      // not give several layers different colours.
      batch->DrawProjection(states, *this, renderer, colour, 0);
      continue;
    }
    if (batch != nullptr) {
      FlushBatch(targets, states, renderer, batch, skipExpansion, false);
      batch = nullptr;
    }
    layer->RenderOffscreen(*this, renderer, skipExpansion);
    // RenderOffscreen of a projected layer binds other targets and changes blend settings, so both
    // are set again before the draw.
    device->SetRenderTarget(0, m_target);
    SetBlendStates(states);
    states.SetRenderState(KIV::eRenderStatePixelTest, 20, 0);
    layer->Draw(renderer);
  }
  // A batch still open after the last layer has no following layer to close it; without this its
  // picture would be lost and the pushed states never popped.
  if (batch != nullptr) FlushBatch(targets, states, renderer, batch, skipExpansion, true);
}

void CComposedTexture::DrawMeshes(KIV::CRenderDeviceStateContext&, KIV::Material* material, const float* projection) {
  KIV::CRenderDevice* device = GetDevice();
  const int meshes = m_meshes.Count();
  // Multiplies model by projection, in that order. A mesh without a model at its index gets the
  // identity, so its own coordinates are projected directly.
  const auto world = [&](int i, float* out) {
    float model[16];
    if (i < m_models.Count() && m_models[i] != nullptr) {
      m_models[i]->GetWorldMatrix(model);
    } else {
      std::memcpy(model, kIdentity, sizeof model);
    }
    KIV::MultiplyMatrix(model, projection, out);
  };
  float transform[16];
  if (meshes > 0 && material != nullptr && material->GetEffect() != nullptr) {
    const int passes = material->Begin(device);
    // No passes means the material did not begin, so neither EndPass nor End may follow.
    if (passes == 0) return;
    material->BeginPass(0);
    for (int i = 0; i < meshes; ++i) {
      world(i, transform);
      device->SetTransform(0, transform);
      const char* name = m_meshes[i] != nullptr ? m_meshes[i]->GetName() : "";
      device->Record("DrawIndexedPrimitive", name);
      for (int pass = 1; pass < passes; ++pass) {
        material->EndPass();
        material->BeginPass(pass);
        device->Record("DrawIndexedPrimitive", name);
      }
      // Pass 0 is open at the start of each turn. With two meshes and three passes the order is 0,
      // 1, 2, 0, 1, 2, 0, so the EndPass after the loop has an open pass to close. A single pass
      // simply stays open across the meshes.
      if (passes > 1) {
        material->EndPass();
        material->BeginPass(0);
      }
    }
    material->EndPass();
    material->End();
    return;
  }
  // Reached without a material or without its effect: the meshes are still issued with their
  // transforms, once each.
  for (int i = 0; i < meshes; ++i) {
    world(i, transform);
    device->SetTransform(0, transform);
    device->Record("CMesh::Render", m_meshes[i] != nullptr ? m_meshes[i]->GetName() : "");
  }
}

// Runs twice between the two target pairs: first from pair 0 into pair 1, then back. The expanded
// picture therefore ends up in pair 0 again, where the projection left it and where the following
// draw expects it; a single run would leave it in the other pair.
void CComposedTexture::ExpandAlphaMask(KIV::CRenderDeviceTargetContext&, KIV::CRenderDeviceStateContext& states,
                                       CComposedTextureRender& renderer) {
  KIV::EffectWrapper* effect = renderer.m_expand;
  const char* technique = renderer.m_maskTarget0 != nullptr ? "Expand" : "ExpandAlphaMask";
  if (effect == nullptr || !effect->HasTechnique(technique)) return;
  KIV::CRenderDevice* device = GetDevice();
  // One texel of the output: a width of 1024 gives about 0.00098. A zero size gives 0 and not a
  // division by zero.
  const float inverse[2] = {m_width > 0 ? 1.0f / m_width : 0.0f, m_height > 0 ? 1.0f / m_height : 0.0f};
  effect->SetFloats("g_v2InverseTexture", inverse, 2);
  states.SetRenderState(KIV::eRenderStateBlend, 33, 0);
  states.SetRenderState(KIV::eRenderStatePixelTest, 20, 0);
  effect->BeginTechnique(device, technique);
  for (int k = 0; k < 2; ++k) {
    KIV::ITexture* into = k == 0 ? renderer.m_colourTarget1 : renderer.m_colourTarget0;
    KIV::ITexture* intoMask = k == 0 ? renderer.m_maskTarget1 : renderer.m_maskTarget0;
    device->SetRenderTarget(0, into);
    if (intoMask != nullptr) device->SetRenderTarget(1, intoMask);
    effect->SetTexture("g_OriginalColorTexture", k == 0 ? renderer.m_colourTarget0 : renderer.m_colourTarget1);
    effect->SetTexture("g_OriginalMaskTexture", k == 0 ? renderer.m_maskTarget0 : renderer.m_maskTarget1);
    // Again a mapping and its inverse: 0 becomes 16/255 and 1 stays 1, and 16/255 times 255/239
    // minus 16/239 brings it back to 0. It is used on the return run and only when the mask shares
    // the colour target's alpha.
    const float spread[4] = {239.0f / 255.0f, 16.0f / 255.0f, 255.0f / 239.0f, -16.0f / 239.0f};
    const float plain[4] = {1, 0, 1, 0};
    effect->SetFloats("g_v4AlphaScaleOffset", k == 1 && renderer.m_maskTarget0 == nullptr ? spread : plain, 4);
    // With separate mask targets the same pass serves both runs; without them the technique has a
    // pass for each direction, chosen by k.
    effect->BeginPass(renderer.m_maskTarget0 != nullptr ? 0 : k);
    device->DrawFullscreenQuad2d(-1, -1, technique);
    effect->EndPass();
    device->Resolve(0x50006);
  }
  effect->EndTechnique();
}

// Composed textures are made by class identifier.
static const bool g_composedTextureRegistered = [] {
  // Runs while statics are initialised, so the class can be made by identifier from then on. A
  // texture made this way has no size, engine or output until those are set.
  KIV::TRegistry<KIV::ITexture, unsigned int>::Instance().Register(
      CComposedTexture::kClassId, []() -> KIV::ITexture* { return CComposedTexture::Create(); });
  return true;
}();
