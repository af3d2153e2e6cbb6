#pragma once
// KIV::MaterialParamsRegistry: the engine's table of material parameter semantics. A semantic may
// stand for another one (its main semantic), and may limit the bytes a raw write may carry.
#include <map>
#include <mutex>

#include "kiv/core/Types.h"

namespace KIV {

class KIV_API MaterialParamsRegistry {
 public:
  static MaterialParamsRegistry* Instance();

  // byteSize 0 accepts writes of any size.
  void Register(uint32 semantic, uint32 mainSemantic, uint32 byteSize);
  void Clear();
  // The main semantic of a registered semantic; any other semantic is its own.
  uint32 GetMainSemantic(uint32 semantic) const;
  bool IsRegistered(uint32 semantic) const;
  // Whether a raw write of byteCount bytes fits the semantic (unregistered ones take any size).
  bool AcceptsSize(uint32 semantic, uint32 byteCount) const;

 private:
  struct Entry {
    uint32 mainSemantic;
    uint32 byteSize;
  };
  mutable std::mutex m_lock;
  std::map<uint32, Entry> m_entries;
};

}  // namespace KIV

namespace KIV {

class Material;

class KIV_API CMaterialManager {
 public:
  // A new material of the class for the pipeline, with one reference; null when it cannot be made.
  static Material* Create(uint32 classId, int pipeline);
};

}  // namespace KIV
