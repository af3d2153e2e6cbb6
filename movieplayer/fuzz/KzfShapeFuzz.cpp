// Fuzz target: any bytes as the body of a DefineShape3 or DefineShape4 tag (the first byte picks
// which) of a fresh movie, read by the shape reader; the shape is then tessellated, its meshes
// drawn into the 2D manager's default renderer with two colour transforms, hit by rays and asked
// for its middle point. Seed the corpus with the shape tags of the sample movies.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "movieplayer/characters/ZL_ZShape.h"
#include "movieplayer/parser/ZL_ZBinShape.h"
#include "movieplayer/parser/ZL_ZCharacterMng.h"
#include "movieplayer/parser/ZL_ZFlashFile.h"
#include "movieplayer/player/ZL_Z2dManager.h"
#include "movieplayer/player/ZL_ZPlayer.h"
#include "ui/render/MT_Renderer.h"

namespace {

// A movie of one empty frame: the header and its End tag.
std::vector<KIV::uint8> EmptyMovie() {
  std::vector<KIV::uint8> bytes(53 + 6, 0);
  bytes[0] = 'F';
  bytes[1] = 'Q';
  bytes[2] = 2;
  return bytes;
}

void DrawMeshes(CZL_ZShape& shape, UI::MT_Renderer* renderer) {
  ColorTransform dim;
  dim.multRed = 77;
  dim.addAlpha = -300;
  for (int i = 0; i < shape.GetFillMeshCount(); ++i) {
    auto& mesh = const_cast<ShapeMesh&>(shape.GetFillMesh(i));
    mesh.Draw(renderer, false, dim, nullptr);
    mesh.Draw(renderer, true, dim, nullptr);
    mesh.MapTextureCoords();
  }
  for (int i = 0; i < shape.GetLineMeshCount(); ++i) {
    const_cast<ShapeMesh&>(shape.GetLineMesh(i)).Draw(renderer, true, ColorTransform(), nullptr);
  }
  shape.GetMergedMesh().Draw(renderer, false, dim, nullptr);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3 || size > (1u << 16)) return 0;
  static CZL_ZPlayer player(nullptr);
  static const std::vector<KIV::uint8> movie = EmptyMovie();
  CZL_Z2dManager* world = player.Get2dManager();
  UI::MT_Renderer* renderer = world != nullptr ? world->GetCurrentRenderer() : nullptr;
  CZL_ZFlashFile file(&player, 1);
  if (!file.OpenFromMemory("Fuzz\\Shape.kzf", movie.data(), movie.size())) return 0;
  const Kzf::TagView tag{(data[0] & 1) != 0 ? Kzf::kDefineShape4 : Kzf::kDefineShape3,
                         static_cast<KIV::uint32>(size - 1), data + 1};
  CZL_ZBinShape reader(file.GetParser(), &file);
  reader.ParseTag(tag);
  const KIV::uint16 id = static_cast<KIV::uint16>(data[1] | (data[2] << 8));
  CZL_ZCharacter* character = id != 0 ? file.GetCharacterManager()->GetCharacter(id) : nullptr;
  if (character == nullptr || character->GetKind() != CZL_ZCharacter::kShape) return 0;
  auto* shape = static_cast<CZL_ZShape*>(character);
  KIV::GVector3 hit;
  shape->Intersection(KIV::GMatrix::IDENTITY, KIV::GVector3{-1, 3, 0}, KIV::GVector3{1, 0.25f, 0}, &hit);
  shape->Init();
  if (world != nullptr && renderer != nullptr) {
    world->LockVertexManagers();
    renderer->BeginFrame();
    DrawMeshes(*shape, renderer);
    renderer->EndFrame();
    world->UnlockVertexManagers();
  }
  shape->Intersection(KIV::GMatrix::IDENTITY, KIV::GVector3{0, 0, 0}, KIV::GVector3{0, 1, 0}, &hit);
  shape->GetMiddlePoint(KIV::GMatrix::IDENTITY, &hit);
  shape->SetTexture(nullptr);
  return 0;
}
