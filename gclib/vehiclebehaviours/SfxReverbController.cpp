/*
 * Turns a vehicle's position along the track into the settings of one reverb effect on a mixer
 * line. Load fills a preset table sorted by id and a list of zones; SetVehicle starts at zone 0,
 * Update moves the current index by at most one step a call, and ApplyPoint looks up the zone's
 * preset and writes it into the line's effect. Load has to come before SetVehicle for the first
 * zone to sound at once, because after that ApplyPoint is reached only when the index changes. The
 * GetMetadata functions describe the types by field offset, and the XML reader fills ReverbConfig
 * through its description.
 */
#include "gclib/vehiclebehaviours/SfxReverbController.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "genericlib/meta/MakeProperty.h"
#include "genericlib/xml/XmlMetadataReader.h"
#include "kiv/core/LogContext.h"
#include "kiv/meta/Action.h"
#include "kiv/meta/Class.h"
#include "kiv/meta/Instancer.h"
#include "gamelib/play/PlayComponent.h"
#include "sound/library/SoundCommon.h"
#include "xmllib/ZL_XmlDoc.h"
#include "xmllib/ZL_XmlText.h"

// Expands to two arguments, the offset and the size of a field, in the order MakeProperty takes
// them.
#define REVERB_MEMBER(T, m) offsetof(T, m), sizeof(T::m)

namespace {

// The local static is built at first use, so the log can be reached whatever the order of static
// initialisation.
const KIV::LogContext& ReverbLog() {
  static const KIV::LogContext log("/GAME/SOUND/REVERB");
  return log;
}

const KIV::uint64 kReverbLineId = CObjectId("ReverbLine").ToUInt64();
constexpr const char* kReverbEffect = "Reverb";

// An attribute's text, Latin-1, empty when absent.
void AttributeText(CZL_XmlElement* element, const char16_t* name, char* out, int size) {
  // Terminated first because Load reuses one buffer: an absent attribute must not leave the text
  // of the one read before it.
  out[0] = '\0';
  if (const char16_t* value = element->GetAttributeW(name)) ZLXmlText::Utf16ToLatin1(value, out, size);
}

}  // namespace

// The values are matched by position and are all floats, so a changed order here would still
// compile and would swap settings silently.
KIV::ReverberationParameters ReverbPresetRecord::Parameters() const {
  return {RoomGain, DecayTime, ReflectionsDelay, ReverbDelay, Diffusion, Density, WetDryMix};
}

KIV::Metadata::Class* ReverbPresetRecord::GetMetadata() {
  static constinit KIV::Metadata::BuildOnce s_built;
  const KIV::Metadata::BuildGuard build(s_built);
  static KIV::Metadata::InstancerImpl<ReverbPresetRecord> s_instancer;
  static KIV::Metadata::ActionContainer<ReverbPresetRecord> s_actions;
  static KIV::Metadata::Class s_class(sizeof(ReverbPresetRecord), nullptr, 0, "ReverbPreset", nullptr, 0, nullptr,
                                      &s_instancer, &s_actions);
  static KIV::Metadata::Property s_properties[8];
  if (build.First()) {
    using C = ReverbPresetRecord;
    // The writes through p, the size of s_properties and the count given to SetProperties must
    // agree; a new field changes all three.
    KIV::Metadata::Property* p = s_properties;
    MakeProperty<CObjectId>(*p++, "Id", REVERB_MEMBER(C, Id), false);
    MakeProperty<GReal>(*p++, "RoomGain", REVERB_MEMBER(C, RoomGain), false);
    MakeProperty<GReal>(*p++, "DecayTime", REVERB_MEMBER(C, DecayTime), false);
    MakeProperty<GReal>(*p++, "ReflectionsDelay", REVERB_MEMBER(C, ReflectionsDelay), false);
    MakeProperty<GReal>(*p++, "ReverbDelay", REVERB_MEMBER(C, ReverbDelay), false);
    MakeProperty<GReal>(*p++, "Diffusion", REVERB_MEMBER(C, Diffusion), false);
    MakeProperty<GReal>(*p++, "Density", REVERB_MEMBER(C, Density), false);
    MakeProperty<GReal>(*p++, "WetDryMix", REVERB_MEMBER(C, WetDryMix), false);
    s_class.SetProperties(s_properties, 8);
  }
  return &s_class;
}

KIV::Metadata::Class* ReverbConfig::GetMetadata() {
  static constinit KIV::Metadata::BuildOnce s_built;
  const KIV::Metadata::BuildGuard build(s_built);
  static KIV::Metadata::InstancerImpl<ReverbConfig> s_instancer;
  static KIV::Metadata::ActionContainer<ReverbConfig> s_actions;
  static KIV::Metadata::Class s_class(sizeof(ReverbConfig), nullptr, 0, "ReverbConfig", nullptr, 0, nullptr, &s_instancer,
                                      &s_actions);
  static KIV::Metadata::Property s_properties[1];
  if (build.First()) {
    // One array property: elements are described by ReverbPresetRecord's own metadata, so a field
    // added there needs nothing here.
    MakeArrayProperty<ReverbPresetRecord>(s_properties[0], "ReverbPreset", REVERB_MEMBER(ReverbConfig, ReverbPreset), false);
    s_class.SetProperties(s_properties, 1);
  }
  return &s_class;
}

// The controller's fields are private: their offsets are still fixed.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
KIV::Metadata::Class* SfxReverbController::GetMetadata() {
  static constinit KIV::Metadata::BuildOnce s_built;
  const KIV::Metadata::BuildGuard build(s_built);
  static KIV::Metadata::ActionContainer<SfxReverbController> s_actions;
  // The null before the actions stands where the two records above pass their instancer, so this
  // description offers no way to create a controller.
  static KIV::Metadata::Class s_class(sizeof(SfxReverbController), nullptr, 0, "SfxReverbController", nullptr, 0, nullptr,
                                      nullptr, &s_actions);
  static KIV::Metadata::Property s_properties[3];
  if (build.First()) {
    using C = SfxReverbController;
    KIV::Metadata::Property* p = s_properties;
    MakeProperty<GBool>(*p++, "m_presetLoaded", REVERB_MEMBER(C, m_presetLoaded), false);
    MakeProperty<GReal>(*p++, "m_currPosOnSpline", REVERB_MEMBER(C, m_currPosOnSpline), false);
    MakeProperty<GInt>(*p++, "m_currentPoint", REVERB_MEMBER(C, m_currentPoint), false);
    s_class.SetProperties(s_properties, 3);
  }
  return &s_class;
}
#pragma GCC diagnostic pop

SfxReverbController::SfxReverbController() {
  // A capacity, not a limit: Load may add up to kMaxChildren points, 101 against the 100 reserved,
  // and the vector then grows.
  m_points.reserve(kReservedPoints);
  // Without a device the line stays null and ApplyPoint does nothing, until Load looks again or
  // SetReverbLine gives one.
  if (KIV::CAudioDevice* device = GetSoundDevice()) m_reverbLine = device->FindDSPLine(kReverbLineId);
}

// Merges the file into m_presets instead of replacing the table: presets of an earlier load stay
// available unless the new file names the same id.
void SfxReverbController::LoadPresets() {
  ReverbConfig config;
  XmlMetadataReader reader;
  if (reader.ReadFile(kPresetsFile, &config, ReverbConfig::GetMetadata()) == nullptr) {
    ReverbLog().Warning("the reverb presets file %s does not read: the presets stay as they were", kPresetsFile);
    return;
  }
  for (const ReverbPresetRecord& record : config.ReverbPreset) {
    const KIV::uint64 id = record.Id.ToUInt64();
    // Finds the first entry whose id is not below the new one. That is the match if there is one,
    // and otherwise the place where an insert keeps the table sorted for ApplyPoint's binary
    // search: with ids 10 and 30 held, 20 finds 30 and goes in before it.
    auto at = std::lower_bound(m_presets.begin(), m_presets.end(), id,
                               [](const auto& entry, KIV::uint64 key) { return entry.first < key; });
    if (at != m_presets.end() && at->first == id) {
      at->second = record.Parameters();  // a later preset of the same name wins
    } else {
      m_presets.insert(at, {id, record.Parameters()});
    }
  }
}

int SfxReverbController::Load(const char* trackReverbFile) {
  if (trackReverbFile == nullptr) return 0;
  if (trackReverbFile[0] == '\0') return 1;
  // Looked up again, since the device may have come up after construction. This also replaces a
  // line given through SetReverbLine.
  if (KIV::CAudioDevice* device = GetSoundDevice()) m_reverbLine = device->FindDSPLine(kReverbLineId);
  LoadPresets();
  CZL_XmlMng* xml = CZL_XmlMng::GetInstance();
  CZL_XmlDoc* document = xml != nullptr ? xml->OpenDocument(trackReverbFile, true) : nullptr;
  if (document == nullptr) {
    ReverbLog().Error("the track's reverb file %s does not open: the track stays without reverb zones", trackReverbFile);
    return 0;
  }
  const bool read = xml->ReadOrWrite(document, false);
  m_points.clear();
  CZL_XmlElement* root = read ? document->GetRoot() : nullptr;
  int looked = 0;
  // Every child counts towards the limit, including nodes that are not elements and elements of
  // other names, so these use up room for zones.
  for (CZL_XmlElement* child = root != nullptr ? root->GetFirstChild() : nullptr; child != nullptr && looked < kMaxChildren;
       child = child->GetNext(), ++looked) {
    if (!child->IsElement()) continue;
    const char16_t* name = child->GetNameW();
    if (name == nullptr || !ZLXmlText::EqualsNoCaseAscii(name, u"Reverb")) continue;
    char text[256];
    Point point;
    AttributeText(child, u"type", text, sizeof text);
    point.preset = CObjectId(text).ToUInt64();
    AttributeText(child, u"distance", text, sizeof text);
    // Whole numbers only: "350.7" gives 350, and an empty or non-numeric text gives 0.
    point.distance = static_cast<float>(std::strtol(text, nullptr, 10));
    // The points keep the file's order and are not sorted, while Update compares neighbours, so
    // the file has to list its zones by rising distance.
    m_points.push_back(point);
  }
  if (!read) ReverbLog().Error("the track's reverb file %s does not read: no reverb zones", trackReverbFile);
  if (!m_points.empty()) m_presetLoaded = true;
  // The points hold ids and numbers, not pointers into the document, so they outlive it.
  xml->Close(document);
  return read ? 1 : 0;
}

// Starts at zone 0 wherever the vehicle stands; Update then catches up one zone a call, so a
// vehicle already in zone 5 gets there after five calls. A null vehicle is accepted and makes
// Update return early.
void SfxReverbController::SetVehicle(const CZL_PlayComponent* vehicle) {
  m_vehicle = vehicle;
  m_currentPoint = 0;
  m_currPosOnSpline = 0.0f;
  if (m_presetLoaded) ApplyPoint(0);
}

float SfxReverbController::TrackPositionOf(const CZL_PlayComponent& vehicle) const { return vehicle.GetTrackPosition(); }

int SfxReverbController::Update() {
  if (!m_presetLoaded || m_vehicle == nullptr || m_points.empty()) return m_currentPoint;
  const int count = static_cast<int>(m_points.size());
  // The offset is added to the vehicle's measure, so zones begin early: with a zone from 300, a
  // vehicle at 210 counts as 310 and is in it, while at 190 it counts as 290 and is not. A single
  // zone has no neighbour to move to, so nothing is measured.
  if (count > 1) m_currPosOnSpline = TrackPositionOf(*m_vehicle) + kPositionOffset;
  const int d = m_currentPoint;
  int next = d;
  // Both comparisons are strict, so a position exactly on a boundary keeps the zone it is in. The
  // first and last zones have branches of their own because one has no zone before it and the
  // other no next distance to read. A jump over several zones is worked off one per call, with
  // each zone between applied in turn.
  if (d > 0 && d < count - 1) {
    if (m_currPosOnSpline > m_points[size_t(d) + 1].distance) {
      next = d + 1;
    } else if (m_currPosOnSpline < m_points[size_t(d)].distance) {
      next = d - 1;
    }
  } else if (d == 0 && count > 1 && m_currPosOnSpline > m_points[1].distance) {
    next = 1;
  } else if (d == count - 1 && d > 0 && m_currPosOnSpline < m_points[size_t(d)].distance) {
    next = d - 1;
  }
  if (next != d) {
    m_currentPoint = next;
    ApplyPoint(next);
  }
  return m_currentPoint;
}

void SfxReverbController::ApplyPoint(int index) {
  // Without a line nothing is remembered: a line given later stays as it is until the zone next
  // changes or SetVehicle is called.
  if (m_reverbLine == nullptr || index < 0 || index >= static_cast<int>(m_points.size())) return;
  const KIV::uint64 id = m_points[size_t(index)].preset;
  auto found = std::lower_bound(m_presets.begin(), m_presets.end(), id,
                                [](const auto& entry, KIV::uint64 key) { return entry.first < key; });
  // A reference to the line's own list: the iterator found in it must not be used after the erase
  // or push_back below.
  std::vector<KIV::IDSPEffect*>& effects = m_reverbLine->m_effects;
  auto effect = std::find_if(effects.begin(), effects.end(),
                             [](const KIV::IDSPEffect* e) { return std::strcmp(e->GetEffectName(), kReverbEffect) == 0; });
  if (found == m_presets.end() || found->first != id) {
    // A zone of an unknown preset is dry.
    if (effect != effects.end()) {
      // The list holds raw pointers, so the erase alone would leak the effect. It follows that
      // effects of this name on the line must have been made with new, as they are below.
      delete *effect;
      effects.erase(effect);
    }
    ReverbLog().Info("reverb zone %d of %d (from %.0f m): unknown preset %016llx, no reverb", index,
                     static_cast<int>(m_points.size()), m_points[size_t(index)].distance, static_cast<unsigned long long>(id));
    return;
  }
  KIV::CDSPReverb* reverb = effect != effects.end() ? dynamic_cast<KIV::CDSPReverb*>(*effect) : nullptr;
  // Made for the first known preset, or again after a dry zone removed it; otherwise the effect
  // already there just takes the new values.
  if (reverb == nullptr) {
    reverb = new KIV::CDSPReverb;
    effects.push_back(reverb);
  }
  reverb->m_params = found->second;
  reverb->m_bEnabled = true;
  // What the line now holds, read back from its effect.
  const KIV::ReverberationParameters& held = static_cast<const KIV::CDSPReverb*>(m_reverbLine->FindEffect(kReverbEffect))->m_params;
  ReverbLog().Info("reverb zone %d of %d (from %.0f m, at %.0f m): preset %016llx, room gain %.1f dB, decay %.2f s, wet %.0f%%",
                   index, static_cast<int>(m_points.size()), m_points[size_t(index)].distance, m_currPosOnSpline,
                   static_cast<unsigned long long>(id), held.m_fRoomGain, held.m_fDecayTime, held.m_fWetDryMix);
}
