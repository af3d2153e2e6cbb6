#pragma once
// The material parameter table of a graphic component: the materials of its model in registration
// order, each with the parameters that behaviours asked for, cached with their indices in the
// material and their last value. The component hands the cached values to the render side through
// the material synchroniser (ResubmitAll). Used only by the component's owner thread.
#include "gclib/component/MaterialSynchronizer.h"
#include "kiv/core/GrowableArray.h"
#include "kiv/core/Types.h"

namespace KIV {
class Material;
}

namespace GCLib {

// (material index, record index); (-1, -1) is none.
struct MaterialParamHandle {
  KIV::int32 material = -1;
  KIV::int32 record = -1;
  bool IsValid() const { return material >= 0 && record >= 0; }
  bool operator==(const MaterialParamHandle&) const = default;
};

struct MaterialParamRecord {
  KIV::uint32 semantic = 0;
  KIV::int32 paramIndex = -1;
  bool known = true;  // cleared when the index came from the material's unknown parameters
  KIV::int32 resourceIndex = -1;
  MaterialParamValue value;  // kind -1 until read; an object value holds one reference
};

class MaterialParamTable {
 public:
  MaterialParamTable() = default;
  ~MaterialParamTable() { Clear(); }
  MaterialParamTable(const MaterialParamTable&) = delete;
  MaterialParamTable& operator=(const MaterialParamTable&) = delete;

  // -1 for null; the index of a material already registered (same engine identifier); otherwise a
  // reference is taken and a new entry appended.
  KIV::int32 RegisterMaterial(KIV::Material* material);
  KIV::int32 FindMaterialIndex(KIV::uint64 materialId) const;
  KIV::int32 FindMaterialIndexByName(const char* name) const;
  int GetMaterialCount() const { return m_Entries.Count(); }
  KIV::Material* GetMaterial(int index) const;

  // (-1, -1) for a material index out of range or a semantic without a parameter description.
  MaterialParamHandle AcquireMaterialParam(KIV::int32 materialIndex, KIV::uint32 semantic);
  MaterialParamHandle FindMaterialParam(KIV::int32 materialIndex, KIV::uint32 semantic) const;
  // The material's current value (kind -1 when it cannot be read).
  void GetMaterialParam(KIV::int32 materialIndex, KIV::uint32 semantic, MaterialParamValue& out);
  // Null for a handle that names nothing.
  MaterialParamRecord* GetRecord(const MaterialParamHandle& handle);
  void GetMaterialResource(KIV::int32 materialIndex, KIV::uint32 semantic, KIV::Object*& out);

  // Every cached value of every material, in order, to the synchroniser.
  void ResubmitAll() const;
  // Releases every material and cached object.
  void Clear();

  // Reads the material's current value of the record's semantic into the record.
  static void ReadCurrentValue(KIV::Material* material, MaterialParamRecord& record);

 private:
  struct Entry {
    KIV::Material* material = nullptr;
    KIV::CGrowableArray<MaterialParamRecord> records;
  };
  static void ReleaseValue(MaterialParamRecord& record);

  KIV::CGrowableArray<Entry> m_Entries;
};

}  // namespace GCLib
