/*
 * Writes raw bytes to wherever a material holds the parameter, known parameters first; the manager
 * version repeats that single write for each of its materials.
 */
#include "gamelibs/util/MaterialParams.h"

#include "kiv/render/Manager.h"
#include "kiv/render/MaterialParams.h"
#include "kiv/render/RenderObjects.h"

// Uses the semantic as given; only the manager version maps it.
void SetMaterialParamRaw(KIV::Material* material, KIV::uint32 semantic, const void* data, KIV::uint32 byteCount) {
  if (material == nullptr) return;
  if (material->HasParam(semantic)) {
    material->SetParamRaw(semantic, data, byteCount);
  } else if (material->HasUnknownParam(semantic)) {
    material->SetUnknownParamRaw(semantic, data, byteCount);
  }
}

void SetMaterialsParamRaw(KIV::TManager<KIV::Material>* materials, KIV::uint32 semantic, const void* data,
                          KIV::uint32 byteCount) {
  if (materials == nullptr) return;
  // Looked up once, as it does not depend on the material.
  const KIV::uint32 main = KIV::MaterialParamsRegistry::Instance()->GetMainSemantic(semantic);
  for (int i = 0; i < materials->GetSize(); ++i) SetMaterialParamRaw(materials->GetAt(i), main, data, byteCount);
}
