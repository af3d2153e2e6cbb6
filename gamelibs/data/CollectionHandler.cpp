/*
 * Keeps the table that leads from a reflected property to the handler of its collection, and
 * describes the profiler record to the reflection system. The table is keyed by the address of the
 * property, so only the very same Property object finds its handler, not an equal copy. The
 * profiler's metadata reaches the values of its item map through an accessor of its own. Its class
 * and property objects are static locals built on the first GetMetadata call, which the array at
 * the end forces at start-up.
 */
#include "gamelibs/data/CollectionHandler.h"

#include <cstddef>

#include "gamelibs/data/MetaProfiler.h"
#include "genericlib/meta/MakeProperty.h"
#include "kiv/meta/Instancer.h"
#include "kiv/core/LogContext.h"
#include "gamelibs/GameLibraryLogs.h"

namespace {
// The utilities' log; built at start-up, read by nothing yet.
const KIV::LogContext g_kivUtilsLog("/LIBS/KIVUtils");
}  // namespace

const KIV::LogContext& KivUtilsLog() { return g_kivUtilsLog; }

namespace KIVUtilities {

CollectionHandler::~CollectionHandler() = default;

void CollectionHandlerRegistry::Register(const KIV::Metadata::Property* property, const CollectionHandler* handler) {
  // Only the pointer is kept, so the handler must live as long as it can be looked up. A null
  // handler is stored too, and Find then answers as if nothing were registered.
  m_handlers.InsertOrAssign(reinterpret_cast<std::uintptr_t>(property), handler);
}

const CollectionHandler* CollectionHandlerRegistry::Find(const KIV::Metadata::Property* property) const {
  // The map returns the address of its stored value, hence the double pointer: null means that the
  // key is missing.
  const CollectionHandler* const* found = m_handlers.Find(reinterpret_cast<std::uintptr_t>(property));
  return found != nullptr ? *found : nullptr;
}

}  // namespace KIVUtilities

// --- MetaProfiler

namespace {

// The values of a MetaProfiler's item map, in key order; the map is keyed, so it is not resized.
class ProfileItemsAccessor : public KIV::Metadata::MemberAccessor {
 public:
  // The offset is that of the whole map inside the owning record, not of one of its elements.
  explicit ProfileItemsAccessor(size_t offset) : MemberAccessor(offset) {}
  void* GetPointer(void* object, int index) const override {
    auto* items = static_cast<MetaProfiler::ItemMap*>(Member(object));
    if (items == nullptr || index < 0 || index >= items->Count()) return nullptr;
    // The result points into the map itself, so it must not be kept across a change to the map.
    return &(*items)[index].value;
  }
  int GetCount(const void* object) const override {
    const auto* items = static_cast<const MetaProfiler::ItemMap*>(Member(object));
    return items != nullptr ? items->Count() : 0;
  }
  bool Resize(void*, int) const override { return false; }
  bool IsResizable() const override { return false; }
};

}  // namespace

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

KIV::Metadata::Class* MetaProfiler::ProfileItem::GetMetadata() {
  static constinit KIV::Metadata::BuildOnce s_built;
  const KIV::Metadata::BuildGuard build(s_built);
  static KIV::Metadata::InstancerImpl<ProfileItem> s_instancer;
  static KIV::Metadata::Class s_class(sizeof(ProfileItem), nullptr, 0, "MetaProfiler::ProfileItem", nullptr, 0, nullptr,
                                      &s_instancer, nullptr);
  static KIV::Metadata::Property s_properties[2];
  // True for one call only; later calls skip the filling and return the same class object.
  if (build.First()) {
    MakeProperty<CObjectId>(s_properties[0], "Name", offsetof(ProfileItem, Name), sizeof(CObjectId), false);
    MakeProperty<GInt>(s_properties[1], "Time", offsetof(ProfileItem, Time), sizeof(GInt), false);
    s_class.SetProperties(s_properties, 2);
  }
  return &s_class;
}

KIV::Metadata::Class* MetaProfiler::GetMetadata() {
  static constinit KIV::Metadata::BuildOnce s_built;
  const KIV::Metadata::BuildGuard build(s_built);
  static KIV::Metadata::Class s_class(sizeof(MetaProfiler), nullptr, 0, "MetaProfiler", nullptr, 0, nullptr, nullptr, nullptr);
  static ProfileItemsAccessor s_items(offsetof(MetaProfiler, Items));
  static KIV::Metadata::Property s_properties[1];
  if (build.First()) {
    KIV::Metadata::Property& items = s_properties[0];
    items = KIV::Metadata::Property("Items", KIV::Metadata::kXmlStruct);
    // The item class is built from inside this build, which works because each class has its own
    // BuildOnce.
    items.SetClass(ProfileItem::GetMetadata());
    items.SetAccessor(&s_items);
    s_class.SetProperties(s_properties, 1);
  }
  return &s_class;
}

#pragma GCC diagnostic pop

// Start-up objects of the profiler record.
extern const KIV::Metadata::Class* const g_forcedProfilerClasses[];
// Initialising the array runs both GetMetadata functions at start-up. The extern declaration above
// gives it external linkage, which a namespace-scope const would otherwise lack.
const KIV::Metadata::Class* const g_forcedProfilerClasses[] = {MetaProfiler::ProfileItem::GetMetadata(),
                                                                      MetaProfiler::GetMetadata()};
