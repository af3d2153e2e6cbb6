/*
 * Generates the reflection data of four event records from one macro, each class describing a
 * single member by name, offset and size. Each GetMetadata keeps its class and property in local
 * statics, and the build guard lets only the first call fill them in; later calls return the same
 * class. The globals at the end call these functions during static initialisation.
 */
#include "genericlib/events/EventParams.h"

#include <cstddef>

#include "genericlib/meta/MakeProperty.h"
#include "kiv/meta/Action.h"
#include "kiv/meta/Class.h"

// One property each; the records have no parent class, instancer or actions of their own.
#define EVENT_PARAMS_METADATA(Record, PropertyType, Member, PropertyName)                                 \
  KIV::Metadata::Class* Record::GetMetadata() {                                                           \
    static constinit KIV::Metadata::BuildOnce s_built;                                                    \
    const KIV::Metadata::BuildGuard build(s_built);                                                       \
    static KIV::Metadata::ActionContainer<Record> s_actions;                                              \
    static KIV::Metadata::Class s_class(sizeof(Record), nullptr, 0, #Record, nullptr, 0, nullptr, nullptr, \
                                        &s_actions);                                                      \
    static KIV::Metadata::Property s_properties[1];                                                       \
    if (build.First()) {                                                                                  \
      MakeProperty<PropertyType>(s_properties[0], PropertyName, offsetof(Record, Member),                 \
                                 sizeof(Record::Member), false);                                          \
      s_class.SetProperties(s_properties, 1);                                                             \
    }                                                                                                     \
    return &s_class;                                                                                      \
  }

// The last argument is the name under which filters find the member, so renaming it breaks texts
// such as "Value>2.5". Offset and size come from the member itself and follow changes to the
// record.
EVENT_PARAMS_METADATA(RealEventParams, GReal, Value, "Value")
EVENT_PARAMS_METADATA(VectorEventParams, GVector3, Value, "Value")
EVENT_PARAMS_METADATA(StringEventParams, GChar*, String, "String")
EVENT_PARAMS_METADATA(IdEventParams, CObjectId, Id, "Id")

#undef EVENT_PARAMS_METADATA

// Built before the entry point: handlers subscribe by these classes during start-up.
KIV::Metadata::Class* g_pRealEventParamsMetadata = RealEventParams::GetMetadata();
// If another initialiser has already asked for this class, the call just returns the one built
// then, so the order between source files does not matter.
KIV::Metadata::Class* g_pVectorEventParamsMetadata = VectorEventParams::GetMetadata();
KIV::Metadata::Class* g_pStringEventParamsMetadata = StringEventParams::GetMetadata();
KIV::Metadata::Class* g_pIdEventParamsMetadata = IdEventParams::GetMetadata();
