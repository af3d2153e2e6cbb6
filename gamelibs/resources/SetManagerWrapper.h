#pragma once
// ResourceManagement::ISetManager: what a graphic module needs of the resource sets (apply a request,
// list and look up the resources of a type, the current set and who owns a type), so that modules can
// be run over a fake in tests. SetManagerWrapper forwards to the program's SetManager.
#include <vector>

#include "gamelibs/resources/SetManager.h"
#include "genericlib/CObjectId.h"

namespace ResourceManagement {

// The set a race's resources are held under (the owner of the race's resource types).
inline const CObjectId kRaceResourceOwner("Race");

// A request applied as a whole: the set, its resource requests, and how it is applied.
struct ResourceRequestSet {
  CObjectId setId;
  ResourceRequestList requests;
  bool synchronous = false;
  bool valid = false;  // set when the set was built from the manager

  void Reset() {
    setId = CObjectId("");
    requests.clear();
    synchronous = false;
    valid = false;
  }
};

class ISetManager {
 public:
  virtual ~ISetManager() = default;
  virtual bool ApplySetData(const ResourceRequestSet& request) = 0;
  // The identifiers of the held resources of one type, appended to out; their count.
  virtual unsigned ListResources(const CObjectId& typeId, std::vector<CObjectId>& out) = 0;
  virtual const ResourceParam* FindResourceParam(const CObjectId& typeId, const CObjectId& resourceId) = 0;
  virtual CObjectId GetCurrentSetId() = 0;
  // The set under which the type's resources are held: the current set when it lists the type, else
  // the empty identifier.
  virtual CObjectId GetTypeOwner(const CObjectId& typeId) = 0;
};

class SetManagerWrapper : public ISetManager {
 public:
  explicit SetManagerWrapper(SetManager* manager) : m_pManager(manager) {}

  bool ApplySetData(const ResourceRequestSet& request) override;
  unsigned ListResources(const CObjectId& typeId, std::vector<CObjectId>& out) override;
  const ResourceParam* FindResourceParam(const CObjectId& typeId, const CObjectId& resourceId) override;
  CObjectId GetCurrentSetId() override;
  CObjectId GetTypeOwner(const CObjectId& typeId) override;

  SetManager* GetManager() const { return m_pManager; }

 private:
  SetManager* m_pManager;  // not owned
};

}  // namespace ResourceManagement
