#include "gamedata/common/SavedMembers.h"

#include <vector>

#include "kiv/meta/Accessor.h"
#include "kiv/meta/Class.h"
#include "kiv/meta/Property.h"

namespace GameData {

namespace {

// A class whose builder already flags some of its members (a race set-up, a participant's
// configuration) keeps that choice, and so do the records it holds.
bool KeepsItsOwnChoice(const KIV::Metadata::Class* cls) {
  for (int i = 0; i < cls->GetPropertyCount(); ++i) {
    const KIV::Metadata::Property* property = cls->GetPropertyAt(i);
    if (property != nullptr && property->HasFlag(KIV::Metadata::kPropertySaved)) return true;
  }
  return false;
}

void FlagClass(const KIV::Metadata::Class* cls, std::vector<const KIV::Metadata::Class*>& seen, bool root) {
  for (; cls != nullptr; cls = cls->GetParent()) {
    for (const auto* done : seen) {
      if (done == cls) return;
    }
    seen.push_back(cls);
    KIV::Metadata::Property* properties = cls->GetProperties();
    if (!root && KeepsItsOwnChoice(cls)) return;
    for (int i = 0; properties != nullptr && i < cls->GetPropertyCount(); ++i) {
      KIV::Metadata::Property& property = properties[i];
      // A value a getter works out is derived, not stored: nothing to save or to read back into.
      if (property.GetAccessor() != nullptr && property.GetAccessor()->IsReadOnly()) continue;
      property.SetFlag(KIV::Metadata::kPropertySaved, true);
      const KIV::Metadata::Class* held = property.GetClass();
      if (held == nullptr || property.HasFlag(KIV::Metadata::kPropertyReferenceOnly)) continue;
      FlagClass(held, seen, false);
      if (!property.IsIndirect()) continue;
      // A pointer may hold any class of the declared one's family that derives from it.
      for (const auto* member = held->GetRoot(); member != nullptr; member = member->GetNextInFamily()) {
        if (member != held && member->IsA(held)) FlagClass(member, seen, false);
      }
    }
  }
}

}  // namespace

void FlagSavedMembers(const KIV::Metadata::Class* root) {
  std::vector<const KIV::Metadata::Class*> seen;
  FlagClass(root, seen, true);
}

}  // namespace GameData
