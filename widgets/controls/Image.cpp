/*
 * Draws clips through hooks that the draw pass asks before it shows a shape. ClippedImage keeps
 * its own copy of the shape's mesh, rebuilds it in OnFrame when the shape or the percentage has
 * changed, and draws it in place of the shape. Bitmap asks for its texture when a clip is bound,
 * resolves it at draw time, and lets the shape be drawn once there is something to put on it. Both
 * look for the shape on the clip itself and then on its first child.
 */
#include "widgets/controls/Image.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "genericlib/qa/OfficialQAMode.h"
#include "kiv/core/LogContext.h"
#include "movieplayer/characters/ZL_ZCharacter.h"
#include "movieplayer/characters/ZL_ZShape.h"
#include "movieplayer/display/ZL_ZPlacedObj.h"
#include "movieplayer/parser/ZL_ZFlashFile.h"
#include "movieplayer/player/ZL_Z2dManager.h"
#include "ui/render/MT_Renderer.h"
#include "ui/textures/SpriteEntry.h"
#include "ui/textures/TextureManager.h"
#include "widgets/dataview/PropertyFunctors.h"
#include "widgets/dataview/UIProperty.h"

namespace Widgets {

namespace {
int g_nullTextureDraw = -1;  // -1: not set by the program, the default (on) holds
const KIV::LogContext& BitmapLog() {
  static const KIV::LogContext s_log("/UI/WIDGETS/BITMAP");
  return s_log;
}
}

const ClassID& ImageClassId() {
  static const ClassID s_id("Image", &WidgetClassId());
  return s_id;
}
const ClassID& BitmapClassId() {
  static const ClassID s_id("Bitmap", &WidgetClassId());
  return s_id;
}
const CObjectId& TextureChangedId() {
  static const CObjectId s_id("TextureChanged");
  return s_id;
}
const ClassID& ClippedImageClassId() {
  static const ClassID s_id("ClippedImage", &ImageClassId());
  return s_id;
}
const ClassID& Image::StaticClassId() { return ImageClassId(); }
const ClassID& ClippedImage::StaticClassId() { return ClippedImageClassId(); }

void ClippedImage::SetStretchDirection(const char* text) {
  if (text == nullptr) return;
  if (std::strcmp(text, "Y") == 0) {
    m_direction = kY;
  } else if (std::strcmp(text, "X") == 0) {
    m_direction = kX;
  } else if (std::strcmp(text, "XY") == 0 || std::strcmp(text, "YX") == 0) {
    m_direction = kXY;
  }
}

// Only marks the mesh as stale. OnFrame does the rebuild, so several changes between two frames
// cost one rebuild.
void ClippedImage::SetPercentage(const KIV::GVector2& percentage) {
  m_percentage = percentage;
  m_changed = true;
}

void ClippedImage::RegisterBindableProperties() {
  auto* percentage = new DataView::DataRequesterFunctor<ClippedImage>(this, &ClippedImage::OnPercentageData);
  // A requester that is not accepted still belongs to this method and has to be deleted here.
  if (!AddDataRequester("Percentage", percentage)) delete percentage;
  auto* anchor = new DataView::DataRequesterFunctor<ClippedImage>(this, &ClippedImage::OnAnchorData);
  if (!AddDataRequester("StretchDirection", anchor)) delete anchor;
}

bool ClippedImage::OnPercentageData(DataView::IModel* model) {
  const KIV::GVector2* value = nullptr;
  // A missing model, or one that PeekAs cannot read as a vector, leaves the last percentage in
  // place.
  if (model != nullptr && DataView::PeekAs<KIV::GVector2>(model, &value)) SetPercentage(*value);
  return false;
}

bool ClippedImage::OnAnchorData(DataView::IModel* model) {
  const bool* value = nullptr;
  if (model != nullptr && DataView::PeekAs<bool>(model, &value)) m_anchor = *value;
  return false;
}

// For a shape from (0, 0) to (200, 100) clipped both ways at (0.25, 0.3), x1 becomes 50 and the y
// cut is 70: with the anchor y runs from 0 to 30, without it from 70 to 100.
void ClippedImage::ClipRect(const ZRect& shape, ZRect* out) const {
  if (out == nullptr) return;
  *out = shape;
  // Only NaN differs from itself; it counts as 1, so a broken percentage shows the whole shape.
  const auto clamp01 = [](float v) { return v == v ? (v < 0.0f ? 0.0f : v > 1.0f ? 1.0f : v) : 1.0f; };
  if ((m_direction & kX) != 0) out->x1 = shape.x0 + (shape.x1 - shape.x0) * clamp01(m_percentage.x);
  if ((m_direction & kY) != 0) {
    const float cut = (1.0f - clamp01(m_percentage.y)) * (shape.y1 - shape.y0);
    if (m_anchor) {
      out->y1 = shape.y1 - cut;
    } else {
      out->y0 = shape.y0 + cut;
    }
  }
}
namespace {
float Clamp01(float v) { return v == v ? (v < 0.0f ? 0.0f : v > 1.0f ? 1.0f : v) : 1.0f; }

// The placed object that shows the shape: the clip itself, else its first child.
CZL_ZPlacedObj* ShapeHolderOf(CZL_ZPlacedObj* object) {
  if (object == nullptr) return nullptr;
  for (CZL_ZPlacedObj* o : {object, object->GetFirstChild()}) {
    if (o != nullptr && o->GetCharacter() != nullptr && o->GetCharacter()->GetKind() == CZL_ZCharacter::kShape) return o;
  }
  return nullptr;
}

// The affine map from positions to source texture coordinates, fitted on the mesh's first
// non-degenerate triangle: u = a[0] x + a[1] y + a[2], v = a[3] x + a[4] y + a[5].
bool FitTexMap(const ShapeMesh& mesh, float a[6]) {
  const float* p = mesh.GetPositions();
  const float* t = mesh.GetTexCoords();
  // Each run of three vertices is one triangle, and the bound keeps an incomplete last one from
  // being read.
  for (KIV::uint32 i = 0; i + 2 < mesh.GetVertexCount(); i += 3) {
    const float x0 = p[2 * i], y0 = p[2 * i + 1];
    const float ax = p[2 * i + 2] - x0, ay = p[2 * i + 3] - y0, bx = p[2 * i + 4] - x0, by = p[2 * i + 5] - y0;
    const float det = ax * by - ay * bx;
    // The determinant is twice the triangle's signed area. Near zero the corners lie on a line,
    // and the divisions below would blow up.
    if (std::fabs(det) < 1e-6f) continue;
    for (int c = 0; c < 2; ++c) {
      const float t0 = t[2 * i + c], du = t[2 * i + 2 + c] - t0, dv = t[2 * i + 4 + c] - t0;
      // Solves the two edge equations for the slope of one coordinate. With corners (0, 0), (100,
      // 0), (0, 50) and u = 0, 1, 0, det is 5000, gx is 50 / 5000 = 0.01 and gy is 0, so u = 0.01
      // x.
      const float gx = (du * by - dv * ay) / det, gy = (dv * ax - du * bx) / det;
      a[3 * c] = gx;
      a[3 * c + 1] = gy;
      a[3 * c + 2] = t0 - gx * x0 - gy * y0;
    }
    return true;
  }
  return false;
}
}  // namespace

ClippedImage::ClippedImage(const char* name, View* ownerView)
    : Image(name, ownerView), m_draw(this), m_pMesh(new ShapeMesh) {
  m_pMesh->Init();
}

// The mesh is owned through a plain pointer, created in the constructor and never replaced; Free
// elsewhere only empties it.
ClippedImage::~ClippedImage() { delete m_pMesh; }

bool ClippedImage::LinkPlacedObj(CZL_ZPlacedObj* object) {
  // Forgetting the source and setting the flag makes the next OnFrame rebuild, even if the new
  // clip shows the very same shape.
  m_changed = true;
  m_pSource = nullptr;
  return Image::LinkPlacedObj(object);
}

void ClippedImage::UnlinkPlacedObj() {
  m_pSource = nullptr;
  m_changed = true;
  // Emptied at once, since DrawMesh would otherwise still have the old clip's vertices to draw.
  m_pMesh->Free();
  Image::UnlinkPlacedObj();
}

void ClippedImage::OnFrame(float dt) {
  Image::OnFrame(dt);
  CZL_ZPlacedObj* holder = ShapeHolderOf(m_pPlacedObj);
  const CZL_ZShape* shape = holder != nullptr ? static_cast<const CZL_ZShape*>(holder->GetCharacter()) : nullptr;
  // The shape is looked up anew each frame, so a clip or first child that now shows another
  // character is noticed without a call from outside.
  if (shape != m_pSource || m_changed) RebuildMesh();
}

void ClippedImage::RebuildMesh() {
  // Cleared before the early returns, and the source is recorded even if it has no fill mesh. A
  // clip with nothing to show is therefore not rebuilt every frame, only after the next change.
  m_changed = false;
  m_pMesh->Free();
  CZL_ZPlacedObj* holder = ShapeHolderOf(m_pPlacedObj);
  auto* shape = holder != nullptr ? static_cast<CZL_ZShape*>(holder->GetCharacter()) : nullptr;
  m_pSource = shape;
  if (shape == nullptr || shape->GetFillMeshCount() == 0) return;
  // The vertices are edited below, so the work is done on a copy and the shape keeps its full
  // geometry for the next rebuild.
  m_pMesh->CopyFrom(shape->HasMergedMesh() ? shape->GetMergedMesh() : shape->GetFillMesh(0));
  const KIV::uint32 n = m_pMesh->GetVertexCount();
  if (m_direction == kNone || n == 0) return;  // nothing to clip: shown whole
  float* p = m_pMesh->EditPositions();
  // The bounds come from the vertices themselves; starting from the first one is valid because an
  // empty mesh has already returned.
  float x0 = p[0], x1 = p[0], y0 = p[1], y1 = p[1];
  for (KIV::uint32 v = 1; v < n; ++v) {
    x0 = std::min(x0, p[2 * v]);
    x1 = std::max(x1, p[2 * v]);
    y0 = std::min(y0, p[2 * v + 1]);
    y1 = std::max(y1, p[2 * v + 1]);
  }
  float map[6];
  // Has to run before any vertex moves, because it pairs the original positions with their
  // original coordinates.
  const bool textured = FitTexMap(*m_pMesh, map);  // solid fills carry constant coordinates: unchanged
  const float px = Clamp01(m_percentage.x), py = Clamp01(m_percentage.y);
  const float fixedY = m_anchor ? y0 : y1;  // the anchor keeps the top edge, else the bottom one
  float* t = m_pMesh->EditTexCoords();
  for (KIV::uint32 v = 0; v < n; ++v) {
    float& x = p[2 * v];
    float& y = p[2 * v + 1];
    // Vertices are pulled towards the fixed edge and their coordinates are then read off the map
    // at the new place, which crops the picture instead of squeezing it. With x from 0 to 200, u =
    // x / 200 and 0.25, the right edge moves to 50 and its u to 0.25: the left quarter at its
    // usual size.
    if ((m_direction & kX) != 0) x = x0 + (x - x0) * px;
    if ((m_direction & kY) != 0) y = fixedY + (y - fixedY) * py;
    if (textured) {
      t[2 * v] = map[0] * x + map[1] * y + map[2];
      t[2 * v + 1] = map[3] * x + map[4] * y + map[5];
    }
  }
  if (textured) m_pMesh->MapTextureCoords();
}

void ClippedImage::DrawMesh() {
  CZL_ZPlacedObj* holder = ShapeHolderOf(m_pPlacedObj);
  CZL_Z2dManager* world = CZL_Z2dManager::GetInstance();
  UI::MT_Renderer* renderer = world != nullptr ? world->GetCurrentRenderer() : nullptr;
  if (holder == nullptr || renderer == nullptr || m_pMesh->GetVertexCount() == 0) return;
  // The clip's subtree is skipped by the draw pass, so the shape's matrices are brought up to date here.
  holder->ComputeWorldMatrix();
  holder->ComputeRenderMatrix();
  holder->ComputeColorTransform();
  // Nothing returns between here and PopMatrix, which keeps the renderer's matrix stack balanced.
  renderer->PushMatrix(holder->GetRenderMatrix());
  const bool useCx = (holder->GetFlags1() & CZL_ZPlacedObj::kColorNotIdentity) != 0;
  m_pMesh->Draw(renderer, useCx, holder->GetEffectiveColorTransform(), nullptr);
  renderer->PopMatrix();
}

bool ClippedImage::ClippedImageDraw::PreDraw(float) {
  if (m_pOwner != nullptr) m_pOwner->DrawMesh();
  return false;
}

const ClassID& Bitmap::StaticClassId() { return BitmapClassId(); }

bool IsSpriteLibraryName(const char* name) {
  if (name == nullptr) return false;
  const std::size_t n = std::strlen(name);
  // The length test comes first, as the pointer would otherwise start before the text; ".lib"
  // alone passes.
  return n >= 4 && KIV::TString<char>(name + n - 4).EqualsNoCase(".lib");
}

void Bitmap::SetImageByName(const char* name) {
  // A null name and an empty one both give the key of no name, so the two mean the same to the
  // rest of the class.
  SetImageById(DataView::IModel::KeyOf(name != nullptr && name[0] != '\0' ? name : nullptr));
}

void Bitmap::SetImageById(const CObjectId& id) {
  // Kept beside the reference because OnPlacedObjInit sets it again once the movie's texture
  // manager is known.
  m_textureId = id;
  m_texture.Set(id);
}

void Bitmap::OnPlacedObjInit() {
  // The flag keeps repeated calls for one clip from asking again. UnlinkPlacedObj clears it, so
  // the next clip asks its own movie's manager.
  if (!m_requested) {
    CZL_ZFlashFile* movie = GetMovie();
    m_texture.SetManager(movie != nullptr ? movie->GetTextureManager() : nullptr);
    m_texture.Set(m_textureId);
    m_requested = true;
  }
  ApplyStretch();
  Widget::OnPlacedObjInit();
}

void Bitmap::UnlinkPlacedObj() {
  m_texture.Release();
  m_requested = false;
  Widget::UnlinkPlacedObj();
}

namespace {
// The clip's own shape, else its first child's.
CZL_ZShape* ShapeOf(CZL_ZPlacedObj* object) {
  if (object == nullptr) return nullptr;
  for (CZL_ZPlacedObj* o : {object, object->GetFirstChild()}) {
    if (o != nullptr && o->GetCharacter() != nullptr && o->GetCharacter()->GetKind() == CZL_ZCharacter::kShape) {
      return static_cast<CZL_ZShape*>(o->GetCharacter());
    }
  }
  return nullptr;
}
}  // namespace

void Bitmap::SetScale(float x, float y) {
  // Remembered in both modes, so that ApplyStretch can move the scale from the clip to the quad or
  // back.
  m_scale = KIV::GVector2{x, y};
  if (m_stretch) {
    Widget::SetScale(x, y);
  } else {
    ApplyStretch();
  }
}

void Bitmap::SetStretchImage(bool on) {
  if (on == m_stretch) return;
  m_stretch = on;
  ApplyStretch();
}

// Keeps the scale in one place at a time. With stretching off and a scale of 2 the clip stays at 1
// and the fills grow to 2; leaving 2 on the clip as well would show the shape four times as large.
void Bitmap::ApplyStretch() {
  CZL_ZShape* shape = ShapeOf(m_pPlacedObj);
  if (m_stretch) {
    // The quad is restored only if this bitmap resized it, and before the clip takes the scale
    // over.
    if (m_quadResized && shape != nullptr) shape->ResizeFills(1.0f, 1.0f);
    m_quadResized = false;
    Widget::SetScale(m_scale.x, m_scale.y);
    return;
  }
  // The quad takes the scale; the clip itself stays unscaled.
  Widget::SetScale(1.0f, 1.0f);
  if (shape == nullptr) return;
  shape->ResizeFills(m_scale.x, m_scale.y);
  m_quadResized = m_scale.x != 1.0f || m_scale.y != 1.0f;
}

bool Bitmap::DrawShape() {
  CZL_ZShape* shape = ShapeOf(m_pPlacedObj);
  if (shape == nullptr) return false;
  UI::SpriteEntry* texture = m_texture.Resolve();
  if (texture == nullptr && m_texture.IsPending()) return false;  // still loading: drawn once it is in
  if (texture == nullptr) {
    if (!NullTextureDrawEnabled()) return false;
    texture = UI::TextureManager::GetPlaceholder();
  }
  // Set on every draw and not just on a change, so the shape shows this picture even if something
  // else gave it another one in between.
  shape->SetTexture(texture);
  // Log and notification come only when the drawn picture differs from the last one, so a
  // placeholder followed by the real texture raises two. They run inside the draw hook.
  if (texture != m_pDrawn) {
    m_pDrawn = texture;
    // What a picture on screen shows, for the program's runs to check.
    BitmapLog().Info("\"%s\" draws the picture %016llx%s", GetName() != nullptr ? GetName() : "",
                     static_cast<unsigned long long>(texture->GetId().ToUInt64()),
                     texture == UI::TextureManager::GetPlaceholder() ? " (the placeholder)" : "");
    RaiseNotification(TextureChangedId());
  }
  return true;
}

bool Bitmap::BitmapDraw::PreDraw(float) { return m_pOwner != nullptr && m_pOwner->DrawShape(); }

DataView::IModelBinder* Bitmap::CreateProperty(const CObjectId& id) {
  static const CObjectId s_image("Image"), s_stretch("StretchImage");
  if (id == s_image) {
    auto* p = new DataView::UIInterfaceProperty<const char*>("Image");
    p->BindSetter(this, &Bitmap::SetImageByName);
    return p;
  }
  if (id == s_stretch) {
    auto* p = new DataView::UIInterfaceProperty<bool>("StretchImage");
    p->BindSetter(this, &Bitmap::SetStretchImage);
    return p;
  }
  return Widget::CreateProperty(id);
}

bool Bitmap::NullTextureDrawEnabled() {
  // The looked-up value is not stored: while the override is -1 each call reads the settings
  // again.
  if (g_nullTextureDraw < 0) {
    // On when the program's settings leave it out.
    bool on = true;
    DebugIni.GetBool("CONFIG", "ENABLE_UI_NULL_TEXTURE_DRAW", on);
    return on;
  }
  return g_nullTextureDraw != 0;
}
// Folds any number into the three states: -5 becomes -1, 7 becomes 1.
void Bitmap::SetNullTextureDraw(int on) { g_nullTextureDraw = on < 0 ? -1 : on > 0 ? 1 : 0; }

namespace {
// Start-up objects: the identifiers exist before the program runs.
[[maybe_unused]] const bool g_imageIdsBuilt = (ImageClassId(), ClippedImageClassId(), BitmapClassId(), TextureChangedId(), true);
}  // namespace

}  // namespace Widgets
