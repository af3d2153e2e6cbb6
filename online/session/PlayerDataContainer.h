#pragma once
// The player-data records of a session by 64-bit player id: each a shared PlayerData that screens
// and modules may hold while the container drops or replaces it.
#include <map>
#include <vector>

#include "gamedata/online/PlayerData.h"
#include "net/BitStream.h"

namespace ONLINE {

class PlayerDataContainer {
 public:
  virtual ~PlayerDataContainer() = default;
  // An empty reference for an id not held.
  virtual PlayerDataRef Find(KIV::uint64 id) const = 0;
  virtual void Remove(KIV::uint64 id) = 0;
  virtual void Clear() = 0;
  // One record in its short form (header and the record's body, no name). A record already held
  // takes the new values (existed := true); else a copy is inserted. False, nothing changed, when
  // the stream does not hold a whole record or no memory is left.
  virtual bool ReadRecord(const NET::BitStream& stream, KIV::uint64& id, bool& existed) = 0;
  // Appends every id in key order.
  virtual void CollectIds(std::vector<KIV::uint64>& ids) const = 0;
};

template <class Record>
class TPlayerDataContainer : public PlayerDataContainer {
 public:
  using Ref = NET::TConnectionRef<Record>;

  Ref Find(KIV::uint64 id) const override {
    auto at = m_records.find(id);
    return at != m_records.end() ? at->second : m_empty;
  }
  void Remove(KIV::uint64 id) override { m_records.erase(id); }
  void Clear() override { m_records.clear(); }
  int Count() const { return static_cast<int>(m_records.size()); }

  // A copy of the record stored under the id, replacing what was there.
  bool Insert(const Record& record, KIV::uint64 id) {
    void* block = NET::Alloc(sizeof(Record));
    if (block == nullptr) return false;
    m_records[id] = Ref(new (block) Record(record));
    return static_cast<bool>(m_records[id]);
  }

  bool ReadRecord(const NET::BitStream& stream, KIV::uint64& id, bool& existed) override {
    Record incoming;
    incoming.Deserialize(stream);
    if (stream.HasFailed()) return false;
    id = incoming.Key;
    auto at = m_records.find(id);
    existed = at != m_records.end() && at->second;
    if (existed) {
      at->second->Assign(incoming);
      return true;
    }
    return Insert(incoming, id);
  }

  void CollectIds(std::vector<KIV::uint64>& ids) const override {
    for (const auto& [id, record] : m_records) ids.push_back(id);
  }

 private:
  std::map<KIV::uint64, Ref> m_records;
  Ref m_empty;
};

}  // namespace ONLINE
