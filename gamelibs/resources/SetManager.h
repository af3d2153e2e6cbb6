#pragma once
// ResourceManagement::SetManager: keeps the loaded resources in line with the current resource set.
//
// A caller applies a set with the resources it wants; the manager expands the requests into
// resource instances (sub-resources included), fills each entry's minimum, removes what the set
// operator does not keep, queues the missing creations on the resource worker by priority, keeps a
// reference on every resource it holds (filed by type), keeps each type within its maximum (the
// "Cache" behaviour evicts the oldest) and, once everything queued has run, calls the caller back on
// the main thread.
//
// Lock order: the manager's lock, then the graphic resource manager's and the worker's.
#include <mutex>
#include <vector>

#include "gamelibs/resources/GroupOrganizer.h"
#include "gamelibs/resources/ResourceParam.h"
#include "gamelibs/resources/ResourceSet.h"
#include "gamelibs/resources/WorkingThread.h"
#include "genericlib/CObjectId.h"

namespace KIV {
class ITexture;
class CWorld;
class CPVSWorld;
}  // namespace KIV

namespace ResourceManagement {

class GraphicResourceManagerBase;
class Resource;

struct ResourceRequest {
  CObjectId typeId;
  ResourceParam param;
};
using ResourceRequestList = std::vector<ResourceRequest>;

class SetManager {
 public:
  struct TrackerHelper {
    struct GroupItem {
      CObjectId resourceId;
      CObjectId typeId;
      ResourceParam param;
      unsigned int ticket = 0xFFFFFFFFu;
      KIV::uint32 sequence = 0;
      bool active = true;
    };
  };
  using GroupItem = TrackerHelper::GroupItem;
  using Groups = GroupOrganizer<CObjectId, CObjectId, GroupItem>;

  // The one manager, made on first use and kept for the process.
  static SetManager* GetInstance();

  SetManager();
  ~SetManager();
  // Every tracked resource is untracked and offered for release, queued creations cancelled (the
  // program's end: the process-long instance is never destroyed). The count released.
  int ReleaseAll();
  SetManager(const SetManager&) = delete;
  SetManager& operator=(const SetManager&) = delete;

  // Reads the set file and starts the resource worker; true at once when already initialised.
  bool Init(const char* path, GraphicResourceManagerBase* resourceManager);
  // The same with a record already read (taken over) and an optional worker (tests); the shared
  // worker when null.
  bool InitFromData(SetMetadata* data, GraphicResourceManagerBase* resourceManager, WorkingThread* worker = nullptr);
  bool IsInitialised() const;
  // The counterpart of Init: every resource released as ReleaseAll does, the sets and the resource
  // manager forgotten, so that the next Init reads its set file anew (a test program that runs the
  // start-up again; the game itself keeps its sets to the end).
  void Terminate();

  // False only when no set has that id. callback (may be null) hears when everything queued ran.
  bool ApplySetData(const CObjectId& setId, const ResourceRequestList& requests, bool synchronous,
                    WorkingThread::ResultFunctor* callback);

  unsigned GetResourcesOfType(const CObjectId& typeId, std::vector<CObjectId>& out) const;
  const ResourceParam* FindTrackedParam(const CObjectId& typeId, const CObjectId& resourceId) const;
  unsigned CountOfType(const CObjectId& typeId) const;
  bool RequestResource(const GroupItem& item, bool synchronous);
  bool RemoveResource(const CObjectId& typeId, const CObjectId& resourceId, bool force);
  // Every tracked or pending resource of the set's types goes (minimum counts ignored); the number
  // released. A set that holds resources of another one as dependencies is released first.
  int ReleaseSetResources(const CObjectId& setId);
  // Whether it removed the oldest tracked item of the type (false when none or the minimum kept it).
  bool RemoveOldestOfType(const CObjectId& typeId);
  void OnWorkResult(unsigned int ticket, WorkingThread::eWorkResult outcome, const unsigned int* result);

  CObjectId MakeUniqueResourceId(const struct ResourceDescription* description, const ResourceParam* param,
                                 KIV::uint32 limit, const std::vector<GroupItem>& wanted) const;
  CObjectId BuildRequestItems(const CObjectId& typeId, const ResourceParam& param, std::vector<GroupItem>& wanted);

  const ResourceSet* FindSet(const CObjectId& setId) const { return m_sets.Find(setId); }
  SetOperatorFunction FindOperator(const ResourceSet* currentSet, const CObjectId& requestedId) const;
  CObjectId GetCurrentSetId() const;
  KIV::uint32 GetMaxCountOfType(const CObjectId& typeId) const;
  int GetPendingCount() const;

  Groups& GetGroups() { return m_groups; }
  GraphicResourceManagerBase* GetResourceManager() const { return m_resourceManager; }

  // Created resources of one class; null for another class or an unknown id.
  Resource* FindGraphicComponent(const CObjectId& id) const;
  Resource* FindTexture(const CObjectId& id) const;
  Resource* FindWorld(const CObjectId& id) const;
  Resource* FindPVSWorld(const CObjectId& id) const;
  Resource* FindAnimationKit(const CObjectId& id) const;

 private:
  void TrackResource(const CObjectId& typeId, const CObjectId& resourceId, const GroupItem& item);
  void UntrackResource(const CObjectId& typeId, const CObjectId& resourceId);
  int FindPending(const CObjectId& typeId, const CObjectId& resourceId) const;
  bool IsCached(const SetEntry* entry) const;
  Resource* FindOfClass(const CObjectId& id, KIV::uint32 classId) const;
  // Evicts the oldest of a caching type until the count is below max; false when it cannot.
  bool MakeRoom(const CObjectId& typeId, KIV::uint32 max);

  const ResourceSet* m_currentSet = nullptr;
  GraphicResourceManagerBase* m_resourceManager = nullptr;
  Groups m_groups;
  SetMetadata* m_setData = nullptr;  // owned
  ResourceSetTable m_sets;
  mutable std::recursive_mutex m_lock;
  std::vector<GroupItem> m_pending;
  KIV::uint32 m_sequence = 0;
  WorkingThread::ResultFunctorC<SetManager> m_workCallback;
  WorkingThread* m_worker = nullptr;
};

}  // namespace ResourceManagement
