/*
 * Turns parameter texts into damage records and paints the bound vehicle's damage into the
 * materials of the sector items. Attach collects items and records, and Bind ties the records to
 * the areas of a damage model and subscribes to it. Notifications merely set the dirty flag, so
 * several between two updates cost a single DamageStep, which Update runs. Control planes skip
 * that flag: ZoneStep hands them to the items at once. Colour, alpha and hardness references are
 * looked up through metadata queries while a record is read, not while painting.
 */
#include "gclib/behaviours/DamageBehaviour.h"

#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>

#include "gclib/component/SectorBasedItem.h"
#include "genericlib/CObjectId.h"
#include "genericlib/meta/DescribeClass.h"
#include "kiv/core/LogContext.h"
#include "kiv/meta/MetadataQuery.h"
#include "kiv/meta/MetadataQueryResult.h"
#include "kiv/meta/MetadataRegistry.h"
#include "kiv/meta/Property.h"
#include "kiv/meta/TypeHandlers.h"
#include "kiv/render/RenderObjects.h"
#include "vehicle/ZL_BaseVehicle.h"
#include "vehicle/physics/ZL_PhysicsComponent.h"

namespace GCLib {

namespace {

const KIV::LogContext& DamageLookLog() {
  static const KIV::LogContext log("/GCLib/Behaviours/Damage");
  return log;
}

// The look of a damaged body the sample vehicles' damage records name ("DamageColours/Scratch"):
// colours packed red in the low byte, alpha in the high one.
struct DamageColours {
  // The property names given here are the ones a query text uses after the slash. Values are
  // reached by offset and size, so a renamed, retyped or moved field needs its line here kept in
  // step.
  static KIV::Metadata::Class* GetMetadata() {
    return DescribeClass<DamageColours, 5>(
        {"DamageColours", nullptr, CObjectId::ValueOfName("DamageColours"), "ClassID"}, [](ClassProperties& p) {
          p.Add<GColor>("Scratch", offsetof(DamageColours, Scratch), sizeof(KIV::uint32));
          p.Add<GColor>("Dent", offsetof(DamageColours, Dent), sizeof(KIV::uint32));
          p.Add<GColor>("Soot", offsetof(DamageColours, Soot), sizeof(KIV::uint32));
          p.Add<GReal>("ScratchAlpha", offsetof(DamageColours, ScratchAlpha), sizeof(GReal));
          p.Add<GReal>("DentHardness", offsetof(DamageColours, DentHardness), sizeof(GReal));
        });
  }
  KIV::uint32 Scratch = 0xFFB4B4B4u;  // bare plastic
  // Lowest byte first this is red 0x3C = 60, green 0x46 = 70, blue 0x50 = 80, alpha 255;
  // ResolveColorRef turns it into about 0.235, 0.275, 0.314, 1.
  KIV::uint32 Dent = 0xFF50463Cu;
  KIV::uint32 Soot = 0xFF141414u;
  GReal ScratchAlpha = 0.8f;
  GReal DentHardness = 0.6f;
};

// Published on first use: the global registry may not exist yet while start-up objects are built.
void PublishDamageColours() {
  // Static because the registry is given its address and query results are read through it later;
  // a local object would be gone by then. The static flag below makes AddEntry run a single time
  // however many references are resolved.
  static DamageColours colours;
  static const bool published =
      KIV::MetadataRegistry::GetInstance()->AddEntry("DamageColours", &colours, DamageColours::GetMetadata());
  (void)published;
}

// The first value a query text finds when its property has the given type; null otherwise.
template <class T>
const void* QueryDamageRef(const char* text) {
  if (text == nullptr || *text == '\0') return nullptr;
  // Has to come before the query runs, or the first reference to "DamageColours" would be looked
  // up before the entry exists.
  PublishDamageColours();
  KIV::MetadataQuery query;
  if (!query.Init(text, static_cast<const KIV::MetadataRegistryContext*>(nullptr))) return nullptr;
  KIV::MetadataQueryResult result;
  if (!query.Execute(result) || result.IsEmpty()) return nullptr;
  const KIV::Metadata::Property* property = result.GetProperty();
  // Handlers are compared by address, one instance per type. The callers copy raw bytes out of the
  // result, so a property of another type must be turned away here: a GReal read as a colour would
  // give meaningless channels.
  if (property == nullptr || property->GetTypeHandler() != KIV::Metadata::MetadataTypeHandler<T>::Instance()) return nullptr;
  return result.GetResult(0);
}

}  // namespace

DamageBehaviour::DamageBehaviour() : m_DamageSubscription(this), m_ZoneSubscription(this) {}

DamageBehaviour::~DamageBehaviour() {
  // Unsubscribing comes first: a zone notification runs ZoneStep, which walks m_Items, so the
  // lists must outlive both subscriptions.
  m_DamageSubscription.UnsubscribeAll();
  m_ZoneSubscription.UnsubscribeAll();
  m_Items.Free();
  m_Records.Free();
}

void DamageBehaviour::ResolveColorRef(const char* text, float out[4]) {
  // White is written up front, so every failed lookup leaves a complete colour and the caller has
  // no error to test.
  for (int k = 0; k < 4; ++k) out[k] = 1.0f;
  const void* value = QueryDamageRef<KIV::GColor>(text);
  if (value == nullptr) return;
  KIV::uint32 packed = 0;
  std::memcpy(&packed, value, sizeof packed);
  for (int k = 0; k < 4; ++k) out[k] = static_cast<float>((packed >> (8 * k)) & 0xFFu) / 255.0f;
}

float DamageBehaviour::ResolveFloatRef(const char* text) {
  const void* value = QueryDamageRef<KIV::GReal>(text);
  if (value == nullptr) return 1.0f;
  float x = 1.0f;
  std::memcpy(&x, value, sizeof x);
  return x;
}

// Absent keys keep the record's defaults, which differ from failed lookups: without "ColorRef" the
// colour stays all zero, while a "ColorRef" that finds nothing gives white. When a key appears
// twice, the later value wins.
void DamageBehaviour::ReadRecord(const char* text, Record& record) {
  if (text == nullptr) return;
  const std::string all(text);
  size_t start = 0;
  // With "Channel=G|SectorMask=0x3" the first pass takes characters 0 to 8 and start moves to 10,
  // past the separator. Using <= lets an empty text or a trailing "|" yield one empty field, which
  // is ignored for lack of "=".
  while (start <= all.size()) {
    size_t end = all.find('|', start);
    if (end == std::string::npos) end = all.size();
    const std::string field = all.substr(start, end - start);
    start = end + 1;
    const size_t eq = field.find('=');
    if (eq != std::string::npos) {
      const std::string key = field.substr(0, eq);
      const std::string value = field.substr(eq + 1);
      if (key == "SectorMask") {
        unsigned int mask = 0;
        // The lowercase "0x" prefix is required; without it nothing is converted and the mask
        // stays as it was. Bit s selects sector s, so 0x3F covers all six and 0x5 covers sectors 0
        // and 2.
        if (std::sscanf(value.c_str(), "0x%X", &mask) == 1) record.sectorMask = mask;
      } else if (key == "Channel") {
        // The first letter alone decides, in upper case; anything else keeps the present channel,
        // red by default. The result thus stays within 0 to 3, which DamageStep relies on for its
        // shifts.
        switch (value.empty() ? '\0' : value[0]) {
          case 'R': record.channel = 0; break;
          case 'G': record.channel = 1; break;
          case 'B': record.channel = 2; break;
          case 'A': record.channel = 3; break;
          default: break;
        }
      } else if (key == "ColorRef") {
        record.colourRef = value.c_str();
        ResolveColorRef(value.c_str(), record.colour);
      } else if (key == "AlphaRef") {
        record.alphaRef = value.c_str();
        record.alpha = ResolveFloatRef(value.c_str());
      } else if (key == "HardnessRef") {
        record.hardnessRef = value.c_str();
        record.hardness = ResolveFloatRef(value.c_str());
      }
    }
    if (end == all.size()) break;
  }
}

bool DamageBehaviour::Attach(GraphicComponentInterface* component) {
  if (m_bAttached) return true;
  if (!GraphicBehaviourInterface::Attach(component)) return false;
  m_Items.Clear();
  for (GraphicItem* item : m_GraphicItems) {
    // The exact class id is what makes the static_cast valid.
    if (item != nullptr && item->GetClassId() == SectorBasedItem::kClassId) m_Items.PushBack(static_cast<SectorBasedItem*>(item));
  }
  m_Records.Clear();
  for (int p = 0; p < GetParameterCount(); ++p) {
    const BehaviourParameter& parameter = GetParameterAt(p);
    if (parameter.m_Id == kExecutionFlagParam) continue;
    Record record;
    record.id = parameter.m_Id;
    ReadRecord(parameter.m_Value.c_str(), record);
    m_Records.PushBack(record);
  }
  // A damage model bound before the attach resolves the new records.
  DamageComponent* damage = m_pDamage;
  // Bind returns early when handed the model it already holds, so the pointer is cleared first to
  // make it look up the area indices of the fresh records.
  m_pDamage = nullptr;
  Bind(damage, m_pZones);
  return true;
}

void DamageBehaviour::Reset() {
  for (SectorBasedItem* item : m_Items) item->ResetSectors();
  ResetDamage();
}

void DamageBehaviour::ResetDamage() {
  // Zeroed levels also become the "before" values of the next step, so damage still present counts
  // as a change and is logged again.
  for (auto& sector : m_Levels) {
    for (float& level : sector) level = 0.0f;
  }
  m_bDirty = true;
}

void DamageBehaviour::SetGameObject(void* gameObject) {
  // The pointer arrives untyped and must be a CZL_BaseVehicle pointer. A damage component of
  // another type becomes null in the dynamic_cast and is bound as no damage model.
  auto* vehicle = static_cast<CZL_BaseVehicle*>(gameObject);
  if (vehicle == nullptr) return ClearGameObject();
  Bind(dynamic_cast<DamageComponent*>(vehicle->GetDamageComponent()), vehicle->GetControlZonesSettings());
}

void DamageBehaviour::ClearGameObject() { Bind(nullptr, nullptr); }

void DamageBehaviour::Bind(DamageComponent* damage, ControlZonesSettings* zones) {
  if (zones != m_pZones) {
    // Stored before ZoneStep, which reads the member. The call is needed because the zones may
    // already have been placed, with no notification to follow.
    m_pZones = zones;
    if (zones != nullptr) {
      m_ZoneSubscription.Subscribe(&zones->GetObservers());
      ZoneStep();
    }
  }
  if (damage == m_pDamage) return;
  m_pDamage = damage;
  int resolved = 0;
  for (Record& record : m_Records) {
    // The parameter id doubles as the area's id. Records without a matching area keep -1 and add
    // no damage, yet still claim their channel in DamageStep.
    record.areaIndex = damage != nullptr ? damage->FindAreaIndex(CObjectId::FromUInt64(record.id)) : -1;
    resolved += record.areaIndex >= 0 ? 1 : 0;
  }
  if (damage != nullptr) {
    m_DamageSubscription.Subscribe(&damage->GetPublisher());
    DamageLookLog().Info("damage paint: %d of %d record(s) on the damage areas, %d sector item(s)", resolved,
                         m_Records.Count(), m_Items.Count());
  }
  // Set for a null model too: the next update then finds no damage and writes zero levels to the
  // named channels, clearing the previous vehicle's paint.
  m_bDirty = true;
  ZoneStep();
}

void DamageBehaviour::Update(BehaviourInput*) {
  // Handled before painting so that the read-back happens one update after the step that asked for
  // it. After DamageStep it would log values the materials have not yet taken.
  if (m_bReadBack) {
    m_bReadBack = false;
    LogMaterial();
  }
  if (!m_bDirty) return;
  m_bDirty = false;
  DamageStep();
}

void DamageBehaviour::LogMaterial() const {
  if (m_Items.IsEmpty() || m_Items[0]->GetMaterialCount() == 0) return;
  const KIV::Material* material = m_Items[0]->GetMaterial(0);
  // Rows start at zero, so a semantic the material lacks is logged as zeros.
  float rows[kSectors][4] = {};
  for (int s = 0; s < kSectors; ++s) {
    const KIV::int32 index = material->GetParamIndex(SectorBasedItem::kSectorSemantics[s]);
    if (index >= 0) material->GetParamByIndex(index, rows[s], sizeof rows[s]);
  }
  float alpha[4] = {0, 0, 0, 0};
  const KIV::int32 colour = material->GetParamIndex(SectorBasedItem::kChannelSemantics[3]);
  if (colour >= 0) material->GetParamByIndex(colour, alpha, sizeof alpha);
  const CZL_PhysicsComponent* physics = m_pDamage != nullptr ? m_pDamage->GetPhysics() : nullptr;
  std::string sectors;
  char text[64];
  for (int s = 0; s < kSectors; ++s) {
    std::snprintf(text, sizeof text, "%s%.3f %.3f %.3f %.3f", s > 0 ? " | " : "", rows[s][0], rows[s][1], rows[s][2], rows[s][3]);
    sectors += text;
  }
  DamageLookLog().Info("damage paint of vehicle %d on \"%s\": sectors (R G B A) %s, alpha channel colour %.3f %.3f %.3f %.3f",
                       physics != nullptr ? physics->Index : -1, m_Items[0]->GetName().c_str(), sectors.c_str(), alpha[0],
                       alpha[1], alpha[2], alpha[3]);
}

void DamageBehaviour::DamageStep() {
  ++m_iSteps;
  float before[kSectors][kChannels];
  for (int s = 0; s < kSectors; ++s) {
    for (int c = 0; c < kChannels; ++c) before[s][c] = m_Levels[s][c];
  }
  // A channel no record names is left alone: the body dirt shades the first two (coarse and fine)
  // in the same items, and zero levels and colours written here would wipe it.
  KIV::uint32 named = 0;
  // Records on blue and alpha give 4 + 8 = 12, so channels 0 and 1 are skipped below. With no
  // records nothing is written at all.
  for (const Record& record : m_Records) named |= 1u << record.channel;
  for (int c = 0; c < kChannels; ++c) {
    if ((named & (1u << c)) == 0) continue;
    float maxAlpha = 0.0f, maxHardness = 0.0f;
    for (int s = 0; s < kSectors; ++s) {
      float colour[4] = {0, 0, 0, 0};
      float alpha = 0.0f, hardness = 0.0f, weight = 0.0f, level = 0.0f;
      for (const Record& record : m_Records) {
        if (record.channel != static_cast<KIV::uint32>(c) || (record.sectorMask & (1u << s)) == 0) continue;
        if (m_pDamage == nullptr || record.areaIndex < 0) continue;
        const float d = m_pDamage->GetAreaPercentage(record.areaIndex) / 100.0f;
        // The level is the strongest damage, not the sum. Areas at 50% and 25% give level 0.5 and
        // weight 0.75; alphas 0.8 and 0.2 then average to (0.4 + 0.05) / 0.75 = 0.6.
        level = d > level ? d : level;
        for (int k = 0; k < 4; ++k) colour[k] += record.colour[k] * d;
        alpha += record.alpha * d;
        hardness += record.hardness * d;
        weight += d;
      }
      m_Levels[s][c] = level;
      // Undamaged sectors have weight 0; skipping the division leaves their sums at zero instead
      // of NaN.
      if (weight > 0.0f) {
        for (float& k : colour) k /= weight;
        alpha /= weight;
        hardness /= weight;
      }
      for (SectorBasedItem* item : m_Items) {
        item->SetSectorComponent(s, c, level);
        item->SetColourRow(c, colour);
      }
      // Alpha and hardness have one slot per channel, not per sector, so the largest sector mean
      // is kept and written after the sector loop.
      maxAlpha = alpha > maxAlpha ? alpha : maxAlpha;
      maxHardness = hardness > maxHardness ? hardness : maxHardness;
    }
    for (SectorBasedItem* item : m_Items) {
      item->SetVectorAComponent(c, maxAlpha);
      item->SetVectorBComponent(c, maxHardness);
    }
  }
  float strongest = 0.0f;
  for (const auto& sector : m_Levels) {
    for (float level : sector) strongest = level > strongest ? level : strongest;
  }
  DamageLookLog().Debug("damage paint step %d: strongest level %.4f", m_iSteps, strongest);
  // The materials take the queued values at the frame's synchronisation: the next update reads
  // them back for the log when a level moved.
  for (int s = 0; s < kSectors; ++s) {
    // The flag accumulates over all 24 values, and changes up to 0.001 are ignored, so repeated
    // notifications without real change do not fill the log.
    for (int c = 0; c < kChannels; ++c) m_bReadBack = m_bReadBack || std::fabs(before[s][c] - m_Levels[s][c]) > 0.001f;
  }
}

void DamageBehaviour::ZoneStep() {
  if (m_pZones == nullptr) return;
  float planes[3][4];
  m_pZones->GetControlPlanes(planes);
  for (SectorBasedItem* item : m_Items) item->SetControlPlanes(planes);
}

}  // namespace GCLib
