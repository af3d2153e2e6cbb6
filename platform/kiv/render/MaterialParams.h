#pragma once
// KIV::MaterialParamsRegistry: the engine's table of material parameter semantics. A semantic may
// stand for another one (its main semantic), and may limit the bytes a raw write may carry. A
// semantic registered with a type has a parameter description: 6 one float, 7 two floats, 8 three
// floats, 9 four floats, 18 to 24 a resource (texture kinds).
#include <atomic>
#include <map>
#include <mutex>

#include "kiv/core/Types.h"

namespace KIV {

// The engine's table of material resource kinds: the texture slots a material may carry, each with
// its semantic (KIV::Hash32 of the name).
struct SMaterialResourceDesc {
  const char* name;
  uint32 semantic;
};
inline constexpr int kMaterialResourceDescCount = 6;
KIV_API extern const SMaterialResourceDesc g_aMaterialResourceDesc[kMaterialResourceDescCount];

class KIV_API MaterialParamsRegistry {
 public:
  static MaterialParamsRegistry* Instance();

  struct ParamDesc {
    uint32 semantic = 0;
    uint32 type = 0;
    uint32 byteSize = 0;
  };
  static constexpr uint32 kTypeFloat = 6, kTypeFloat2 = 7, kTypeFloat3 = 8, kTypeFloat4 = 9;
  static constexpr uint32 kTypeFirstResource = 18, kTypeLastResource = 24;
  static bool IsResourceType(uint32 type) { return type >= kTypeFirstResource && type <= kTypeLastResource; }

  // byteSize 0 accepts writes of any size.
  void Register(uint32 semantic, uint32 mainSemantic, uint32 byteSize);
  // A semantic of its own with a description of that type (writes limited to the type's size).
  void RegisterParam(uint32 semantic, uint32 type);
  // The same for a semantic written as text: a hexadecimal literal ("0x5DB59987") is its value,
  // any other name its KIV::Hash32 with bit 31 cleared. False for an empty or null name.
  bool RegisterParamByName(const char* name, uint32 type);
  static bool SemanticFromName(const char* name, uint32& semantic);
  // False when the semantic has no description (unregistered, or registered without a type).
  bool FindParamDesc(uint32 semantic, ParamDesc& out) const;
  void Clear();
  // The main semantic of a registered semantic; any other semantic is its own.
  uint32 GetMainSemantic(uint32 semantic) const;
  bool IsRegistered(uint32 semantic) const;
  // Whether a raw write of byteCount bytes fits the semantic (unregistered ones take any size).
  bool AcceptsSize(uint32 semantic, uint32 byteCount) const;
  // The largest raw write the semantic accepts (the largest number for any size).
  uint32 SizeLimit(uint32 semantic) const;
  // Changes with every registration or clearing: what was read from the registry before stands
  // while it is unchanged.
  uint32 GetGeneration() const { return m_generation.load(std::memory_order_acquire); }

 private:
  struct Entry {
    uint32 mainSemantic;
    uint32 byteSize;
    uint32 type = 0;
  };
  mutable std::mutex m_lock;
  std::map<uint32, Entry> m_entries;
  std::atomic<uint32> m_generation{1};
};

}  // namespace KIV

namespace KIV {

class Material;

// The parameters every material carries besides those of its effect, in the engine's order: the
// material's own ambient colour, then its diffuse colour (four floats each).
struct InternalMaterialParamDesc {
  const char* name;
  uint32 semantic;  // KIV::Hash32 of the name with bit 31 cleared
  uint32 byteSize;
};
inline constexpr int kInternalMaterialParamCount = 2;
extern KIV_API const InternalMaterialParamDesc g_aInternalMaterialParamDesc[kInternalMaterialParamCount];

class KIV_API CMaterialManager {
 public:
  // A new material of the class for the pipeline, with one reference; null when it cannot be made.
  static Material* Create(uint32 classId, int pipeline);
};

}  // namespace KIV
