#pragma once
// Material resources that are no texture: blocks of data a material's effect reads by semantic, such
// as the list of lamps lighting a surface. They sit in the material's resource slots beside its
// textures (Material::GetResourceIndex answers for them), and the material holds a reference to each
// until it is cleared, replaced, or the material goes; a clone holds the same ones.
#include "kiv/core/Types.h"

namespace KIV {

class Material;
class Object;

// Sets (null clears) the data of a resource semantic; a semantic the material had no slot for gets
// one. False for a null material.
KIV_API bool SetMaterialDataResource(Material* material, uint32 semantic, Object* data);
// Null when the material holds no data at that semantic.
KIV_API Object* GetMaterialDataResource(const Material* material, uint32 semantic);

}  // namespace KIV
