// Fuzz target of the race presentation's files: any bytes, served from the RAM drive as a document's
// binary image or (bit 3 of the first byte) as its XML text; an even first byte reads them as the
// track's physics objects file over a small scene (plain, decor and instanced collidable models),
// an odd one as the graphic modules file.
#include <cstdint>

#include "gamelib/graphics/GraphicsManager.h"
#include "gamelib/world/GameWorld.h"
#include "gamelibs/tests/ObjectTestSupport.h"
#include "genericlib/fuzz/FuzzSupport.h"
#include "kiv/render/World.h"
#include "xmllib/ZL_XmlDoc.h"

namespace {

// The scene: 0 a collidable model, 1 a model without the property, 2 three collidable instances.
KIV::CWorld* MakeScene() {
  KIV::CWorld* pvs = KIV::CWorldManager::Create(KIV::CPVSWorld::kClassId);
  KIV::CObject3d* plain = KIV::CObjects3dManager::Create(KIV::CLODModel3d::kClassId, "Cone");
  objtest::SetString(plain, "CollidableObject", "A");
  KIV::CObject3d* decor = KIV::CObjects3dManager::Create(KIV::CLODModel3d::kClassId, "Tree");
  const float lo[3] = {-1, -1, -1}, hi[3] = {1, 1, 1};
  KIV::CMesh* mesh = objtest::MakeMesh("Post", lo, hi);
  KIV::CInstancingLODModel3d* posts = objtest::MakeInstancedModel("Posts", 3, mesh);
  objtest::SetString(posts, "CollidableObject", "B");
  for (KIV::CObject3d* o : {plain, decor, static_cast<KIV::CObject3d*>(posts)}) {
    pvs->GetObjects().Add(o);
    o->Release();
  }
  mesh->Release();
  return pvs;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzsupport::StartFileLayer();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (fuzzsupport::ServeDocumentInput(data, size)) {
    if (data[0] % 2 == 0) {
      CGameWorld* world = static_cast<CGameWorld*>(CGameWorld::Create());
      KIV::CWorld* pvs = MakeScene();
      world->SetPVSWorld(pvs);
      world->LoadPhysicsObjectsFile("Fuzz.xml");
      world->GetCollidableObjects().ResetAllTransforms();
      world->Release();
      pvs->Release();
    } else {
      CZL_GraphicsManager manager(1);
      manager.LoadModules("Fuzz.xml");
      manager.Reset();
    }
  }
  fuzzsupport::ResetFileLayer();
  return 0;
}
