#pragma once
// The catalogue of start-up objects: tables of rows, one per start-up object that code reads, grouped
// by area ("base", "shell", "menus", ...), and the walk that checks every row against the program's
// real objects once start-up is over.
//
// What the walk checks, per kind of row:
// - identifier: the object holds KIV::Hash64 of the row's name (the empty-name value for an empty name);
// - class identifier: its identifier follows the identifier rule, its parent slots are the row's
//   parents in order (a root has one null slot), and it answers the is-a test for itself and for every
//   class on its parent chain;
// - forced metadata: the kept pointer is the class its getter returns, with the row's name and, where
//   the row gives one, its class identifier as the class's type key;
// - registration: the registry holds a creator under the key, and the object it creates reports the
//   row's key or class; a registry holds no key outside the rows given for it;
// - log context: the context's path is the row's name;
// - string: the string holds the row's text;
// - lock: the lock's flag is set (or clear, for a lock its owner initialises on first use);
// - pool: the pool has its storage and holds the row's two counts (lists or records first);
// - in-place singleton: the object exists (its address takes part in the duplicate check).
// Across all tables walked together, no object address and no (registry, key) stands in two rows,
// unless both rows say the object is held twice.
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "genericlib/ClassID.h"
#include "kiv/core/TString.h"

class StartupLock;
namespace KIV {
class LogContext;
namespace Metadata {
class Class;
}
}  // namespace KIV

namespace Registrations {

enum class RowKind { kIdentifier, kClassIdentifier, kForcedMetadata, kRegistration, kLogContext, kString, kLock, kPool,
                     kSingleton };

// A read-only walk of one registry. keys lists what it holds; report creates the object of a key,
// writes what that object reports (its key, or its class identifier's value), destroys it and answers
// false when the registry holds no creator for the key or the creator made nothing.
struct RegistryView {
  const char* name = "";
  std::function<std::vector<std::uint64_t>()> keys;
  std::function<bool(std::uint64_t key, std::uint64_t* reported)> report;
};

struct Row {
  RowKind kind = RowKind::kIdentifier;
  const char* name = "";
  const void* object = nullptr;
  std::vector<const ClassID*> parents;                  // class identifiers
  const KIV::Metadata::Class* const* kept = nullptr;    // forced metadata: the kept pointer (or array slot)
  KIV::Metadata::Class* (*getter)() = nullptr;          //   and the class's getter
  const ClassID* classId = nullptr;                     //   and the identifier it carries, if any
  const char* metadataName = nullptr;                   //   the class's reflected name, when not the row's
  const RegistryView* registry = nullptr;               // registrations
  std::uint64_t key = 0;
  std::uint64_t reported = 0;                           //   what the created object reports
  bool lockCleared = false;                             // locks: the flag stays clear
  int counts[2] = {0, 0};                               // pools: the two counts it was built with
  std::function<bool(int* first, int* second)> readCounts;  //   read from the pool; false: no storage
  bool heldTwice = false;
};

struct Table {
  const char* area;
  std::vector<Row> rows;
};

Row Identifier(const char* name, const CObjectId* object, bool heldTwice = false);
Row ClassIdentifier(const char* name, const ClassID* object, std::initializer_list<const ClassID*> parents);
// metadataName: the name the reflected class carries in data where it differs from the code name.
Row ForcedMetadata(const char* name, const KIV::Metadata::Class* const* kept, KIV::Metadata::Class* (*getter)(),
                   const ClassID* classId = nullptr, const char* metadataName = nullptr);
Row Registration(const RegistryView* registry, const char* keyName, std::uint64_t key, std::uint64_t reported);
Row LogContext(const char* path, const KIV::LogContext* object);
Row String(const char* text, const KIV::TString<char>* object);
Row Lock(const char* name, const StartupLock* object, bool cleared = false);
Row Pool(const char* name, const void* object, int first, int second,
         std::function<bool(int* first, int* second)> readCounts);
Row Singleton(const char* name, const void* object);

// The failures of the walk, one text per fault, each beginning with "<area>/<row name>"; empty when
// every row holds.
std::vector<std::string> Check(std::initializer_list<const Table*> tables);

// The value a name gives under the identifier rule.
std::uint64_t ExpectedId(const char* name);

}  // namespace Registrations
