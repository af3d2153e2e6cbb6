#pragma once
// Raw writes of one material parameter, by semantic, to a material or to every material of a manager.
#include "kiv/core/Types.h"

namespace KIV {
class Material;
template <class T>
class TManager;
}  // namespace KIV

// Writes the bytes when the material knows the parameter, else when it holds it as an unknown
// parameter; nothing for a null material or one that has neither.
void SetMaterialParamRaw(KIV::Material* material, KIV::uint32 semantic, const void* data, KIV::uint32 byteCount);
// The same for every material of the manager, with the semantic first replaced by its main semantic.
void SetMaterialsParamRaw(KIV::TManager<KIV::Material>* materials, KIV::uint32 semantic, const void* data,
                          KIV::uint32 byteCount);
