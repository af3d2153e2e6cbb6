#include "registrations/Catalogue.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <utility>

#include "genericlib/CriticalSectionLock.h"
#include "kiv/core/Hash.h"
#include "kiv/core/LogContext.h"
#include "kiv/meta/Class.h"

namespace Registrations {

std::uint64_t ExpectedId(const char* name) {
  return (name == nullptr || name[0] == '\0') ? KIV::kEmptyNameHash64 : KIV::Hash64(name);
}

Row Identifier(const char* name, const CObjectId* object, bool heldTwice) {
  Row row;
  row.kind = RowKind::kIdentifier;
  row.name = name;
  row.object = object;
  row.heldTwice = heldTwice;
  return row;
}

Row ClassIdentifier(const char* name, const ClassID* object, std::initializer_list<const ClassID*> parents) {
  Row row;
  row.kind = RowKind::kClassIdentifier;
  row.name = name;
  row.object = object;
  row.parents = parents;
  return row;
}

Row ForcedMetadata(const char* name, const KIV::Metadata::Class* const* kept, KIV::Metadata::Class* (*getter)(),
                   const ClassID* classId, const char* metadataName) {
  Row row;
  row.kind = RowKind::kForcedMetadata;
  row.name = name;
  row.object = kept;
  row.kept = kept;
  row.getter = getter;
  row.classId = classId;
  row.metadataName = metadataName;
  return row;
}

Row Registration(const RegistryView* registry, const char* keyName, std::uint64_t key, std::uint64_t reported) {
  Row row;
  row.kind = RowKind::kRegistration;
  row.name = keyName;
  row.registry = registry;
  row.key = key;
  row.reported = reported;
  return row;
}

Row LogContext(const char* path, const KIV::LogContext* object) {
  Row row;
  row.kind = RowKind::kLogContext;
  row.name = path;
  row.object = object;
  return row;
}

Row String(const char* text, const KIV::TString<char>* object) {
  Row row;
  row.kind = RowKind::kString;
  row.name = text;
  row.object = object;
  return row;
}

Row Lock(const char* name, const StartupLock* object, bool cleared) {
  Row row;
  row.kind = RowKind::kLock;
  row.name = name;
  row.object = object;
  row.lockCleared = cleared;
  return row;
}

Row Pool(const char* name, const void* object, int first, int second,
         std::function<bool(int* first, int* second)> readCounts) {
  Row row;
  row.kind = RowKind::kPool;
  row.name = name;
  row.object = object;
  row.counts[0] = first;
  row.counts[1] = second;
  row.readCounts = std::move(readCounts);
  return row;
}

Row Singleton(const char* name, const void* object) {
  Row row;
  row.kind = RowKind::kSingleton;
  row.name = name;
  row.object = object;
  return row;
}

namespace {

std::string Hex(std::uint64_t v) {
  char text[24];
  std::snprintf(text, sizeof text, "0x%016llX", static_cast<unsigned long long>(v));
  return text;
}

// Every class on the parent chain of c (not c itself), depth first; the class graph has no cycles.
void CollectAncestors(const ClassID& c, std::vector<const ClassID*>& out) {
  for (int i = 0; i < c.m_Base.Count(); ++i) {
    const ClassID* parent = c.m_Base[i];
    if (parent == nullptr) continue;
    out.push_back(parent);
    CollectAncestors(*parent, out);
  }
}

void CheckRow(const std::string& where, const Row& row, std::vector<std::string>& faults) {
  auto fault = [&](const std::string& what) { faults.push_back(where + ": " + what); };
  if (row.kind != RowKind::kRegistration && row.object == nullptr) {
    fault("no object");
    return;
  }
  switch (row.kind) {
    case RowKind::kIdentifier: {
      const auto* id = static_cast<const CObjectId*>(row.object);
      if (id->ToUInt64() != ExpectedId(row.name))
        fault("identifier " + Hex(id->ToUInt64()) + ", expected " + Hex(ExpectedId(row.name)));
      break;
    }
    case RowKind::kClassIdentifier: {
      const auto* c = static_cast<const ClassID*>(row.object);
      if (c->GetId().ToUInt64() != ExpectedId(row.name))
        fault("class identifier " + Hex(c->GetId().ToUInt64()) + ", expected " + Hex(ExpectedId(row.name)));
      bool same = static_cast<size_t>(c->m_Base.Count()) == row.parents.size();
      for (size_t i = 0; same && i < row.parents.size(); ++i) same = c->m_Base[static_cast<int>(i)] == row.parents[i];
      if (!same) fault("parents differ from the table (count " + std::to_string(c->m_Base.Count()) + ")");
      if (!c->IsA(*c)) fault("not is-a of itself");
      std::vector<const ClassID*> chain;
      CollectAncestors(*c, chain);
      for (const ClassID* ancestor : chain) {
        if (!c->IsA(*ancestor)) fault("not is-a of ancestor " + Hex(ancestor->GetId().ToUInt64()));
      }
      break;
    }
    case RowKind::kForcedMetadata: {
      KIV::Metadata::Class* expected = row.getter != nullptr ? row.getter() : nullptr;
      if (expected == nullptr || *row.kept != expected) {
        fault("kept pointer is not the class its getter returns");
        break;
      }
      const char* name = row.metadataName != nullptr ? row.metadataName : row.name;
      if (std::strcmp(expected->GetName(), name) != 0)
        fault(std::string("metadata class is named \"") + expected->GetName() + "\"");
      if (row.classId != nullptr && expected->GetTypeKey() != row.classId->GetId().ToUInt64())
        fault("metadata class carries " + Hex(expected->GetTypeKey()) + ", not its class identifier");
      break;
    }
    case RowKind::kRegistration: {
      if (row.registry == nullptr || !row.registry->report) {
        fault("no registry");
        break;
      }
      std::uint64_t reported = 0;
      if (!row.registry->report(row.key, &reported))
        fault(std::string("registry ") + row.registry->name + " holds no creator under " + Hex(row.key));
      else if (reported != row.reported)
        fault("created object reports " + Hex(reported) + ", expected " + Hex(row.reported));
      break;
    }
    case RowKind::kLogContext: {
      const char* path = static_cast<const KIV::LogContext*>(row.object)->GetPath();
      if (path == nullptr || std::strcmp(path, row.name) != 0)
        fault(std::string("log context path is \"") + (path != nullptr ? path : "") + "\"");
      break;
    }
    case RowKind::kString: {
      const auto* text = static_cast<const KIV::TString<char>*>(row.object);
      if (std::strcmp(text->c_str(), row.name) != 0) fault(std::string("string holds \"") + text->c_str() + "\"");
      break;
    }
    case RowKind::kLock: {
      bool set = static_cast<const StartupLock*>(row.object)->IsInitialised();
      if (set == row.lockCleared) fault(set ? "lock flag set, expected clear" : "lock flag clear after start-up");
      break;
    }
    case RowKind::kPool: {
      int first = 0;
      int second = 0;
      if (!row.readCounts || !row.readCounts(&first, &second)) {
        fault("pool has no storage");
      } else if (first != row.counts[0] || second != row.counts[1]) {
        fault("pool holds " + std::to_string(first) + "/" + std::to_string(second) + ", expected " +
              std::to_string(row.counts[0]) + "/" + std::to_string(row.counts[1]));
      }
      break;
    }
    case RowKind::kSingleton:
      break;
  }
}

}  // namespace

std::vector<std::string> Check(std::initializer_list<const Table*> tables) {
  std::vector<std::string> faults;
  std::map<const void*, std::pair<std::string, bool>> objects;                   // address -> first row
  std::map<std::pair<const RegistryView*, std::uint64_t>, std::string> keys;     // (registry, key) -> row
  std::map<const RegistryView*, std::set<std::uint64_t>> registryKeys;
  for (const Table* table : tables) {
    for (const Row& row : table->rows) {
      std::string where = std::string(table->area) + "/" + (row.name[0] != '\0' ? row.name : "(empty name)");
      CheckRow(where, row, faults);
      if (row.kind == RowKind::kRegistration) {
        auto [it, added] = keys.emplace(std::make_pair(row.registry, row.key), where);
        if (!added) faults.push_back(where + ": key already listed by " + it->second);
        registryKeys[row.registry].insert(row.key);
      } else if (row.object != nullptr) {
        auto [it, added] = objects.emplace(row.object, std::make_pair(where, row.heldTwice));
        if (!added && !(row.heldTwice && it->second.second))
          faults.push_back(where + ": object already listed by " + it->second.first);
      }
    }
  }
  for (const auto& [registry, listed] : registryKeys) {
    if (registry == nullptr || !registry->keys) continue;
    for (std::uint64_t key : registry->keys()) {
      if (listed.count(key) == 0)
        faults.push_back(std::string(registry->name) + ": key " + Hex(key) + " is in the registry but in no row");
    }
  }
  return faults;
}

}  // namespace Registrations
