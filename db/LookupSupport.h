#pragma once
// The table access the lookups share: a table of the database by its member, and find, at and
// count over it, each answering null or 0 without a database.
#include "db/DataBaseMng.h"

namespace DB::lookup {

// The table of the database, or null without a database.
template <class Table>
Table* TableOf(Table* DataBaseMng::*member) {
  DataBaseMng* database = GetDataBase();
  return database != nullptr ? database->*member : nullptr;
}

template <class Table>
auto* Find(Table* DataBaseMng::*member, const CObjectId& key) {
  Table* table = TableOf(member);
  return table != nullptr ? table->Find(key) : nullptr;
}

template <class Table>
auto* At(Table* DataBaseMng::*member, KIV::uint32 index) {
  Table* table = TableOf(member);
  return table != nullptr ? table->GetAt(index) : nullptr;
}

template <class Table>
int Count(Table* DataBaseMng::*member) {
  Table* table = TableOf(member);
  return table != nullptr ? table->CountRecords() : 0;
}

// The global index of the first record with the key; 0 when absent or without a database.
template <class Table>
int IndexOf(Table* DataBaseMng::*member, const CObjectId& key) {
  Table* table = TableOf(member);
  return table != nullptr ? table->GetRecordIndex(key) : 0;
}

// Appends the value unless out holds it already.
template <class T>
void AppendIfMissing(KIV::CGrowableArray<T>& out, const T& value) {
  for (const T& held : out) {
    if (held == value) return;
  }
  out.PushBack(value);
}

}  // namespace DB::lookup
