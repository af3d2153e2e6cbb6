#pragma once
// The table format of a plain record type: keyed by its leading "m_Key", or by another column when
// the record answers it through GetId().
#include "db/ContentList.h"

namespace DB {

template <class R>
const CObjectId& RecordLeadingKey(const R& record) {
  return record.m_Key;
}
template <class R>
const CObjectId& RecordColumnKey(const R& record) {
  return record.GetId();
}

template <class R, void (*Reader)(R&, CZL_XmlElement*)>
TableFormat RecordFormat(const char16_t* tag, RepeatRule repeat = RepeatRule::kReplace) {
  if constexpr (requires(const R& r) { r.GetId(); }) {
    return MakeTableFormat<R, R, Reader, &RecordColumnKey<R>>(tag, repeat);
  } else {
    return MakeTableFormat<R, R, Reader, &RecordLeadingKey<R>>(tag, repeat);
  }
}

}  // namespace DB
