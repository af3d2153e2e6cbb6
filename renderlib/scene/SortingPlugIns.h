#pragma once
// The sorting plug-ins of render sections: each turns its section's 3D objects into the ordered list
// of render items (one per mesh to draw) that the section's draw loop consumes, for one camera.
// "Sort" rebuilds and sorts the visible items every frame; "Presort" builds and sorts every item once
// after the object list changes and each frame only switches items on and off; "RealtimePresort"
// does the same and hands out only the visible items, in presorted order. Made by class identifier
// through KIV::TRegistry<RenderLib::CWRSPlugInInterface, unsigned int>.
//
// Called only on the thread that runs the world's commands and renders.
#include <memory>
#include <vector>

#include "kiv/core/Registry.h"
#include "kiv/core/Types.h"
#include "kiv/render/Manager.h"
#include "renderlib/scene/RenderItem.h"
#include "renderlib/world/Sorters.h"

namespace KIV {
class CCamera;
class CMesh;
class CObject3d;
class CRenderDevice;
}  // namespace KIV

namespace RenderLib {

class CWorldRenderSection;

// A visibility list: one byte per object from the position the render list starts at.
struct PlugInFilter {
  int count = 0;
  const KIV::uint8* flags = nullptr;
};

using PlugInObjectList = KIV::TManager<KIV::CObject3d>;

class CWRSPlugInInterface {
 public:
  static constexpr KIV::uint32 kSortId = 0x2633C9F0u;
  static constexpr KIV::uint32 kPresortId = 0xD6AC0F59u;
  static constexpr KIV::uint32 kRealtimePresortId = 0x9C36841Bu;

  CWRSPlugInInterface() = default;
  virtual ~CWRSPlugInInterface();
  CWRSPlugInInterface(const CWRSPlugInInterface&) = delete;
  CWRSPlugInInterface& operator=(const CWRSPlugInInterface&) = delete;

  virtual KIV::uint32 GetClassId() const = 0;
  virtual int Initialize() { return 1; }
  // The ordered items for the camera. Objects from `first` on are considered, up to the filter's
  // count (to the end of the list without a filter); hidden objects (flag bit 0) never are.
  virtual RenderList* GetRenderList(const PlugInFilter* filter, int first, KIV::CRenderDevice* device,
                                    KIV::CCamera* camera) = 0;
  // Frees every object record (the presort kinds also drop their presort).
  virtual void Clear();

  // Clear, keep the list, and one record per object.
  void SetObjects(const PlugInObjectList* objects);
  // Takes the sorter (owned; null: none).
  void SetSorter(CSorter* sorter);
  CSorter* GetSorter() const { return m_pSorter.get(); }
  void SetSection(CWorldRenderSection* section) { m_pSection = section; }
  CWorldRenderSection* GetSection() const { return m_pSection; }
  int GetRecordCount() const { return static_cast<int>(m_records.size()); }
  const PlugInObjectRecord* GetRecord(int index) const { return m_records[static_cast<size_t>(index)].get(); }

  // A plug-in of the kind (0: "Sort") with the sorter of the sorter kind (0 or unknown: none); null
  // for an unknown plug-in kind.
  static CWRSPlugInInterface* Create(KIV::uint32 plugInId, KIV::uint32 sorterId);

  // truncate(z x 1000 + 0.5), saturated to the 32-bit range (0 for a value that is not a number).
  static KIV::int32 DepthKey(double z);
  // The view-space depth of the centre of the object's world bounding sphere.
  static double ViewDepth(const KIV::CObject3d* object, const float* view);
  // The same for the object's sphere `c` placed by `world`, the object's world matrix as it is kept,
  // without clearing its negative zeros first: a zero depth of either sign makes one key, and no
  // other value can come out of them.
  static double DepthIn(const float* world, const float* c, const float* view) {
    if (view == nullptr) return DepthIn(world, c, static_cast<const double*>(nullptr));
    const double column[4] = {view[2], view[6], view[10], view[14]};
    return DepthIn(world, c, column);
  }
  // The same with the view matrix's depth column (elements 2, 6, 10 and 14) made doubles once for a
  // whole list, as the products below take them.
  static double DepthIn(const float* world, const float* c, const double* column) {
    const double wx = c[0] * world[0] + c[1] * world[4] + c[2] * world[8] + world[12];
    const double wy = c[0] * world[1] + c[1] * world[5] + c[2] * world[9] + world[13];
    const double wz = c[0] * world[2] + c[1] * world[6] + c[2] * world[10] + world[14];
    if (column == nullptr) return wz;
    return wx * column[0] + wy * column[1] + wz * column[2] + column[3];
  }

 protected:
  // The positions [begin, end) a list visits: the records the filter covers from `first`, none for a
  // filter without bytes.
  void TakenRange(const PlugInFilter* filter, int first, int& begin, int& end) const;
  // The mesh level to draw for the camera.
  // `world`: the object's world matrix when the caller has it (a zero's sign is squared away).
  static int LevelOf(const PlugInObjectRecord& record, KIV::CCamera* camera, const float* world = nullptr) {
    return record.lodView == nullptr ? 0 : ModelLevelOf(record, camera, world);
  }

 private:
  // LevelOf for a record with a level-of-detail model.
  static int ModelLevelOf(const PlugInObjectRecord& record, KIV::CCamera* camera, const float* world);

 protected:
  const PlugInObjectList* m_pObjects = nullptr;  // the section's, not owned
  std::unique_ptr<CSorter> m_pSorter;
  std::vector<std::unique_ptr<PlugInObjectRecord>> m_records;
  CWorldRenderSection* m_pSection = nullptr;  // not counted
};

using PlugInRegistry = KIV::TRegistry<CWRSPlugInInterface, unsigned int>;

class CWRSPlugInSort : public CWRSPlugInInterface {
 public:
  KIV::uint32 GetClassId() const override { return kSortId; }
  RenderList* GetRenderList(const PlugInFilter* filter, int first, KIV::CRenderDevice* device,
                            KIV::CCamera* camera) override;

 private:
  std::vector<RenderItem> m_items;
  std::vector<RenderItem*> m_pointers;
  RenderList m_list;
};

class CWRSPlugInPresort : public CWRSPlugInInterface {
 public:
  explicit CWRSPlugInPresort(bool realtime = false) : m_bRealtime(realtime) {}
  KIV::uint32 GetClassId() const override { return m_bRealtime ? kRealtimePresortId : kPresortId; }
  RenderList* GetRenderList(const PlugInFilter* filter, int first, KIV::CRenderDevice* device,
                            KIV::CCamera* camera) override;
  void Clear() override;
  bool IsPresorted() const { return m_bPresorted; }

 private:
  struct ObjectItems {
    std::vector<int> levelStart;  // first item of each level, then the end
  };
  void Presort(KIV::CCamera* camera);

  bool m_bRealtime;
  bool m_bPresorted = false;
  std::vector<RenderItem> m_items;
  std::vector<ObjectItems> m_objectItems;
  std::vector<RenderItem*> m_sorted;
  std::vector<KIV::uint32> m_visible;
  std::vector<RenderItem*> m_output;
  RenderList m_list;
};

class CWRSPlugInRealtimePresort : public CWRSPlugInPresort {
 public:
  CWRSPlugInRealtimePresort() : CWRSPlugInPresort(true) {}
};

// Enters the three creators (start-up does it).
void RegisterSortingPlugIns();

}  // namespace RenderLib
