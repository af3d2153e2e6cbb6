/*
 * Sorts the meshes of a model's levels by name, ignoring null.
 */
#include "kiv/render/TessellatedHMesh.h"

#include "kiv/render/LODModel.h"

namespace KIV {

void TessellatedHMeshController::SortModelMeshes(CLODModel3d* model) {
  if (model != nullptr) model->SortLevelMeshesByName();
}

}  // namespace KIV
