/*
 * Switches a page on or off by a registry lookup, and supplies the class ids and metadata that
 * describe the behaviours.
 */
#include "ui/pages/PageBehaviour.h"

#include <cstddef>

#include "genericlib/meta/DescribeClass.h"
#include "kiv/core/Hash.h"
#include "kiv/meta/MetadataRegistry.h"
#include "ui/pages/Page.h"

namespace UI {

const KIV::uint64& PageBehaviour::StaticClassId() {
  // Hashed once, on the first call; the reference stays valid until the program exits.
  static const KIV::uint64 s_id = KIV::Hash64("PageBehaviour");
  return s_id;
}
const KIV::uint64& PageBehaviour::GetClassId() const { return StaticClassId(); }

const KIV::uint64& EnablePageBehaviour::StaticClassId() {
  static const KIV::uint64 s_id = KIV::Hash64("EnablePageBehaviour");
  return s_id;
}
const KIV::uint64& EnablePageBehaviour::GetClassId() const { return StaticClassId(); }

void EnablePageBehaviour::Update(float /*frameTime*/) {
  // There is no page before Attach or after Detach.
  if (m_pPage == nullptr) return;
  // Overwrites whatever was set elsewhere: a registered entry gives true, a missing one false.
  m_pPage->Enabled = KIV::MetadataRegistry::GetEntry(ExitsEntry.c_str()) != nullptr;
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

KIV::Metadata::Class* PageBehaviour::GetMetadata() {
  using B = PageBehaviour;
  return DescribeClass<B, 1, kNotCreatable>({"PageBehaviour", nullptr, StaticClassId(), "ClassID"},
                                            [](ClassProperties& p) {
                                              // GetClassId is virtual, so the getter yields the id
                                              // of the object's real class, also for a derived
                                              // behaviour.
                                              p.AddGetter<GUInt64, B>("ClassID", &B::GetClassId);
                                            });
}

KIV::Metadata::Class* EnablePageBehaviour::GetMetadata() {
  using E = EnablePageBehaviour;
  // Names the base's metadata as parent, so only the added field is described here.
  return DescribeClass<E, 1>({"EnablePageBehaviour", PageBehaviour::GetMetadata(), StaticClassId(), "ClassID"},
                             [](ClassProperties& p) {
                               p.Add<GString>("ExitsEntry", offsetof(E, ExitsEntry), sizeof(GString));
                             });
}

#pragma GCC diagnostic pop

}  // namespace UI
