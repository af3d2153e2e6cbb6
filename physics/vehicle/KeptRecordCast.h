#pragma once
// An element's record cast to its own record class, kept with the record and the record's class it
// was made for. Kept only where the record is bound (the element's own thread) and only read by
// the per-step calls: for a record, or a record class, other than the kept ones it answers null and
// the caller casts again, so a record replaced through the metadata is still read as its own class.
#include <typeinfo>

namespace Physics {

template <class To, class From>
class KeptRecordCast {
 public:
  void Keep(const From* record) {
    m_record = record;
    m_type = record != nullptr ? &typeid(*record) : nullptr;
    m_cast = dynamic_cast<const To*>(record);
  }
  // The kept cast when it was made for this record and its class and the record is a To, else null.
  const To* Kept(const From* record) const {
    return record != nullptr && record == m_record && &typeid(*record) == m_type ? m_cast : nullptr;
  }
  // The kept cast as an Exact, a class deriving from To, when it holds for this record and the
  // record's class is exactly Exact, else null: a subclass's element narrows its base's kept cast
  // instead of keeping one of its own.
  template <class Exact>
  const Exact* KeptAs(const From* record) const {
    const To* kept = Kept(record);
    return kept != nullptr && m_type == &typeid(Exact) ? static_cast<const Exact*>(kept) : nullptr;
  }

 private:
  const From* m_record = nullptr;
  const std::type_info* m_type = nullptr;
  const To* m_cast = nullptr;
};

}  // namespace Physics
