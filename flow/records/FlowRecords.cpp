#include "flow/records/FlowRecords.h"

#include <cstddef>

#include "genericlib/meta/MakeProperty.h"
#include "kiv/meta/Class.h"
#include "kiv/meta/Instancer.h"

KIV::Metadata::Class* CloseLoadingFinishedParam::GetMetadata() {
  static KIV::Metadata::ActionContainer<CloseLoadingFinishedParam> s_actions;
  static KIV::Metadata::Class s_class(sizeof(CloseLoadingFinishedParam), nullptr, 0, "CloseLoadingFinishedParam",
                                      nullptr, 0, nullptr, nullptr, &s_actions);
  static KIV::Metadata::Property s_properties[1];
  static bool s_filled = false;
  if (!s_filled) {
    s_filled = true;
    MakeProperty<CObjectId>(s_properties[0], "EventId", offsetof(CloseLoadingFinishedParam, EventId), sizeof(CObjectId),
                            false);
    s_class.SetProperties(s_properties, 1);
  }
  return &s_class;
}

KIV::Metadata::Class* NumSlots::GetMetadata() {
  static KIV::Metadata::ActionContainer<NumSlots> s_actions;
  static KIV::Metadata::Class s_class(sizeof(NumSlots), nullptr, 0, "NumSlots", nullptr, 0, nullptr, nullptr,
                                      &s_actions);
  static KIV::Metadata::Property s_properties[1];
  static bool s_filled = false;
  if (!s_filled) {
    s_filled = true;
    // An unsigned 32-bit number: the 32-bit integer type of reflection (same layout).
    MakeProperty<GInt>(s_properties[0], "m_uiNumSlots", offsetof(NumSlots, m_uiNumSlots), sizeof(KIV::uint32), false);
    s_class.SetProperties(s_properties, 1);
  }
  return &s_class;
}

KIV::Metadata::Class* PriorityMetadataParams::GetMetadata() {
  static KIV::Metadata::ActionContainer<PriorityMetadataParams> s_actions;
  static KIV::Metadata::InstancerImpl<PriorityMetadataParams> s_instancer;
  static KIV::Metadata::Class s_class(sizeof(PriorityMetadataParams), nullptr, 0, "PriorityMetadataParams", nullptr, 0,
                                      nullptr, &s_instancer, &s_actions);
  static KIV::Metadata::Property s_properties[3];
  static bool s_filled = false;
  if (!s_filled) {
    s_filled = true;
    MakeProperty<GReal>(s_properties[0], "m_fLockTime", offsetof(PriorityMetadataParams, m_fLockTime), sizeof(float),
                        false);
    MakeProperty<GInt>(s_properties[1], "m_uiNumLevels", offsetof(PriorityMetadataParams, m_uiNumLevels),
                       sizeof(KIV::uint32), false);
    MakeArrayProperty<NumSlots>(s_properties[2], "m_pNumSlots", offsetof(PriorityMetadataParams, m_pNumSlots),
                                sizeof(KIV::CGrowableArray<NumSlots>), false);
    s_class.SetProperties(s_properties, 3);
  }
  return &s_class;
}

// Start-up objects: the classes exist before main.
[[maybe_unused]] static KIV::Metadata::Class* const g_pCloseLoadingFinishedParamMetadata =
    CloseLoadingFinishedParam::GetMetadata();
[[maybe_unused]] static KIV::Metadata::Class* const g_pNumSlotsMetadata = NumSlots::GetMetadata();
[[maybe_unused]] static KIV::Metadata::Class* const g_pPriorityMetadataParamsMetadata =
    PriorityMetadataParams::GetMetadata();
