#pragma once
// Work items of the resource worker thread.
//
// A work item carries one job: its parameters, the object that asked for it and its result. Work
// classes are found by a 64-bit work-type identifier in KIV::TRegistry<WorkBase>, whose creators take
// the item's ticket, so that the worker can make an item from an identifier alone.
//
// Layers:
//   WorkBase                         ticket and the operations the worker drives;
//   WorkPayload<Owner, Params>       parameters, result and owner (what submission fills in);
//   Work<WorkTraits<...>>            one work type: its identifier;
//   a class derived from a Work      the job itself (Execute, and OnFailure when needed).
// Items are allocated through the engine allocator (MemNew) and freed with DestroyWork.
#include <map>
#include <mutex>
#include <type_traits>

#include "genericlib/MemoryHelpers.h"
#include "kiv/core/Registry.h"
#include "kiv/core/Types.h"

class WorkBase {
 public:
  explicit WorkBase(unsigned int ticket) : m_ticket(ticket) {}
  virtual ~WorkBase();
  WorkBase(const WorkBase&) = delete;
  WorkBase& operator=(const WorkBase&) = delete;

  // The work type's identifier.
  virtual KIV::uint64 GetClassID() const = 0;
  // The item's result value, handed to the completion functor.
  virtual const unsigned int* GetResult() const = 0;
  // Runs the job on the worker thread; false reports a failure.
  virtual bool Execute() = 0;
  // Runs on the worker thread after Execute answered false.
  virtual void OnFailure();

  unsigned int GetTicket() const { return m_ticket; }

 protected:
  unsigned int m_ticket;
};

// Runs the item's destructor and frees it through the engine allocator. Null is ignored.
inline void DestroyWork(WorkBase* work) { MemDelete(work); }

namespace KIV {

// The registry of work types: creators take the ticket of the new item and answer null when the
// item cannot be allocated. It keeps the shape of every other TRegistry (built on first use,
// registering a key again replaces its creator, safe from any thread); only the creator's argument
// differs.
template <>
class TRegistry<WorkBase, uint64> {
 public:
  using Creator = WorkBase* (*)(unsigned int ticket);

  static TRegistry& Instance() {
    static TRegistry* registry = new TRegistry();  // lives for the whole process
    return *registry;
  }
  static TRegistry& GetInstance() { return Instance(); }

  bool Register(uint64 key, Creator creator) {
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    m_creators[key] = creator;
    return true;
  }
  bool Unregister(uint64 key) {
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    return m_creators.erase(key) != 0;
  }
  // Null when the key is not registered.
  Creator Find(uint64 key) const {
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    auto it = m_creators.find(key);
    return it == m_creators.end() ? nullptr : it->second;
  }
  bool Contains(uint64 key) const { return Find(key) != nullptr; }
  WorkBase* Create(uint64 key, unsigned int ticket) const {
    Creator c = Find(key);
    return c != nullptr ? c(ticket) : nullptr;
  }
  size_t Count() const {
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    return m_creators.size();
  }
  std::recursive_mutex& GetLock() const { return m_lock; }

 private:
  TRegistry() = default;
  mutable std::recursive_mutex m_lock;
  std::map<uint64, Creator> m_creators;
};

}  // namespace KIV

// The submission-side fields of an item: a copy of the caller's parameters, the result and the
// owner (not owned; it must outlive the job).
template <class Owner, class Params>
class WorkPayload : public WorkBase {
 public:
  explicit WorkPayload(unsigned int ticket) : WorkBase(ticket), m_params(), m_result(), m_owner(nullptr) {}

  const unsigned int* GetResult() const override { return &m_result; }

  // Copies the caller's record into the item; answers the item's record.
  Params& SetParams(const Params& params) {
    m_params = params;
    return m_params;
  }
  WorkPayload* SetOwner(Owner* owner) {
    m_owner = owner;
    return this;
  }
  const Params& GetParams() const { return m_params; }
  Owner* GetOwner() const { return m_owner; }

 protected:
  Params m_params;
  unsigned int m_result;
  Owner* m_owner;
};

template <class Owner, class Params, class Result, KIV::uint64 Id>
struct WorkTraits {
  using OwnerType = Owner;
  using ParamsType = Params;
  using ResultType = Result;
  static constexpr KIV::uint64 kClassId = Id;
};

// One work type. The job is written in a class derived from it.
template <class Traits>
class Work : public WorkPayload<typename Traits::OwnerType, typename Traits::ParamsType> {
  static_assert(std::is_same_v<typename Traits::ResultType, unsigned int>,
                "work results reach the completion functor as an unsigned int");

 public:
  using OwnerType = typename Traits::OwnerType;
  using ParamsType = typename Traits::ParamsType;
  static constexpr KIV::uint64 kClassId = Traits::kClassId;

  explicit Work(unsigned int ticket) : WorkPayload<OwnerType, ParamsType>(ticket) {}

  KIV::uint64 GetClassID() const override { return kClassId; }
};

// The creator of a work class W: a new item with the ticket, default parameters and no owner, from
// the engine allocator; null when the allocation fails.
template <class W>
WorkBase* CreateWorkItem(unsigned int ticket) {
  return MemNew<W>(ticket);
}

// Registers the creator of W under a work-type identifier (W's own by default) when constructed;
// used as a static registrar object.
template <class W>
struct WorkRegistrar {
  WorkRegistrar() : WorkRegistrar(W::kClassId) {}
  explicit WorkRegistrar(KIV::uint64 classId) {
    KIV::TRegistry<WorkBase>::Instance().Register(classId, &CreateWorkItem<W>);
  }
};
