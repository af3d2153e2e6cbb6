/*
 * Puts dirt on tyres by writing (coarse, fine) pairs for tread and side wall into their materials.
 * Attach builds the tyre list from the parameters, finds each tyre's materials and queues the
 * fixed values; Bind and ResolveSources turn names into part slots and level indices. Update reads
 * the levels and queues a pair only where the materials may not hold it already. That saving rests
 * on CheckWriters, which decides whether a tyre's materials have no other writer, and on FindTyre,
 * which discards the remembered state whenever materials are collected again.
 */
#include "gclib/behaviours/DirtWheelBehaviour.h"

#include <cstring>
#include <string>

#include "gclib/behaviours/DamageBehaviour.h"
#include "gclib/behaviours/DynamicParamBehaviour.h"
#include "gclib/component/GraphicComponent.h"
#include "gclib/component/GraphicItem.h"
#include "gclib/component/MaterialSynchronizer.h"
#include "gclib/component/MaterialWithSpecificSemanticContainer.h"
#include "gclib/modules/ObjectBox.h"
#include "genericlib/CObjectId.h"
#include "kiv/core/Hash.h"
#include "kiv/core/LogContext.h"
#include "kiv/render/RenderObjects.h"
#include "vehicle/ZL_BaseVehicle.h"
#include "vehicle/dirt/DirtComponent.h"
#include "vehicle/physics/ZL_PhysicsComponent.h"

namespace GCLib {

namespace {

const KIV::LogContext& WheelDirtLog() {
  static const KIV::LogContext log("/GCLib/Behaviours/WheelDirt");
  return log;
}

constexpr KIV::uint64 kRadiusTag = KIV::Hash64("RADIUS");

// Calls back (key, value) for each "key=value" field of a "|"-separated text.
template <class F>
void ForEachDirtField(const char* text, F&& f) {
  if (text == nullptr) return;
  const std::string all(text);
  size_t start = 0;
  // The test allows start to equal the size, which happens after a trailing separator: the last
  // field is then empty, has no '=' and is skipped.
  while (start <= all.size()) {
    size_t end = all.find('|', start);
    if (end == std::string::npos) end = all.size();
    const std::string field = all.substr(start, end - start);
    const size_t eq = field.find('=');
    // Only the first '=' splits, so "k=a=b" gives key "k" and value "a=b". A field without '=' is
    // dropped.
    if (eq != std::string::npos) f(field.substr(0, eq), field.substr(eq + 1));
    if (end == all.size()) break;
    start = end + 1;
  }
}

}  // namespace

// Changes only the values whose keys occur in the text; the others keep what they held. If a key
// occurs twice, the later one wins.
void DirtParameterSet::Read(const char* text) {
  ForEachDirtField(text, [this](const std::string& key, const std::string& value) {
    if (key == "AlphaRef") {
      alphaRef = value.c_str();
      alpha = DamageBehaviour::ResolveFloatRef(value.c_str());
    } else if (key == "ColorRef") {
      colourRef = value.c_str();
      DamageBehaviour::ResolveColorRef(value.c_str(), colour);
    }
  });
}

DirtWheelBehaviour::DirtWheelBehaviour() { m_uiExecutionFlags = IF_INSIDE_HORIZ_FOV | IF_VISIBLE; }

DirtWheelBehaviour::~DirtWheelBehaviour() {
  ClearTyres();
  m_Tyres.Free();
}

// The tyres are allocated in ReadParameter and owned by this list, so they are deleted before the
// pointers are dropped.
void DirtWheelBehaviour::ClearTyres() {
  for (Tyre* tyre : m_Tyres) delete tyre;
  m_Tyres.Clear();
}

void DirtWheelBehaviour::ReadTyre(const char* text, Tyre& tyre) {
  // A field missing from the text leaves its name at this preset instead of an indeterminate
  // value.
  tyre.tag = tyre.tread = tyre.sideWall = KIV::kEmptyNameHash64;
  ForEachDirtField(text, [&tyre](const std::string& key, const std::string& value) {
    const KIV::uint64 id = CObjectId::ValueOfName(value.c_str());
    if (key == "Tag") tyre.tag = id;
    else if (key == "TreadSource") tyre.tread = id;
    else if (key == "SideWallSource") tyre.sideWall = id;
  });
}

bool DirtWheelBehaviour::ReadParameter(const BehaviourParameter& parameter) {
  const char* text = parameter.m_Value.c_str();
  if (parameter.m_Id == KIV::Hash64("FineDirtParam")) {
    m_Fine.Read(text);
  } else if (parameter.m_Id == KIV::Hash64("CoarseDirtParam")) {
    m_Coarse.Read(text);
  } else if (parameter.m_Id == KIV::Hash64("FineDirtType")) {
    m_uiFineType = CObjectId::ValueOfName(text);
  } else if (parameter.m_Id == KIV::Hash64("CoarseDirtType")) {
    m_uiCoarseType = CObjectId::ValueOfName(text);
  } else if (parameter.m_Id == KIV::Hash64("Part")) {
    // Every "Part" parameter adds one more tyre, so the order of the parameters gives the tyre
    // numbers seen in the log.
    auto* tyre = new Tyre();
    ReadTyre(text, *tyre);
    m_Tyres.PushBack(tyre);
  } else {
    return false;
  }
  return true;
}

// Collects the tyre's materials and parameter indices afresh. Everything derived from the old
// materials is dropped first, so a tyre whose item is not found ends up with no materials and a
// zero sphere.
void DirtWheelBehaviour::FindTyre(Tyre& tyre) {
  tyre.materials.Clear();
  // The new materials may not hold the pairs queued earlier, so both must be sent again.
  tyre.pairQueued[kTread] = tyre.pairQueued[kSideWall] = false;
  // A negative count makes the next Update run CheckWriters, whose answer depended on the old
  // materials.
  m_iBehavioursSeen = -1;
  for (auto& slot : tyre.indices) slot.Clear();
  for (float& s : tyre.sphere) s = 0.0f;
  const GraphicItem* item = FindGraphicItem(tyre.tag);
  if (item == nullptr) return;
  if (const KIV::CObject3d* radius = item->FindObject3dById(kRadiusTag)) {
    const KIV::CAABoundingBox box = GraphicModule::ObjectLocalBox(radius);
    if (!box.IsEmpty()) {
      for (int k = 0; k < 3; ++k) tyre.sphere[k] = 0.5f * (box.GetMin()[k] + box.GetMax()[k]);
      // The radius is half the height of the box and the first three values are its centre: y from
      // -0.25 to 0.75 gives centre 0.25 and radius 0.5.
      tyre.sphere[3] = 0.5f * (box.GetMax()[1] - box.GetMin()[1]);
    }
  }
  static constexpr KIV::uint32 kSemantics[kSlots] = {kTreadSemantic, kSideWallSemantic, kSphereSemantic,
                                                     kFineColourSemantic, kCoarseColourSemantic, kAlphaSemantic};
  tyre.materials.Collect(item, kTreadSemantic);
  for (KIV::Material* material : tyre.materials) {
    // Keeps the index lists parallel to the materials: indices[slot][i] belongs to materials[i],
    // and a parameter that is not found still takes its place in the list.
    for (int slot = 0; slot < kSlots; ++slot) tyre.indices[slot].PushBack(material->GetParamIndex(kSemantics[slot]));
  }
}

// Queues the values that do not depend on the dirt level: sphere, colours and alphas. It needs the
// index lists FindTyre has filled.
void DirtWheelBehaviour::WriteStatic(const Tyre& tyre) const {
  // Coarse comes before fine, in the same order as the level pairs that Update writes.
  const float alphas[4] = {m_Coarse.alpha, m_Fine.alpha, 1.0f, 1.0f};
  for (int i = 0; i < tyre.materials.Count(); ++i) {
    KIV::Material* material = tyre.materials[i];
    QueueMaterialVector4(material, tyre.indices[kSphere][i], tyre.sphere);
    QueueMaterialVector4(material, tyre.indices[kFineColour][i], m_Fine.colour);
    QueueMaterialVector4(material, tyre.indices[kCoarseColour][i], m_Coarse.colour);
    QueueMaterialVector4(material, tyre.indices[kAlpha][i], alphas);
  }
}

bool DirtWheelBehaviour::Attach(GraphicComponentInterface* component) {
  if (m_bAttached) return true;
  if (!GraphicBehaviourInterface::Attach(component)) return false;
  (void)MaterialSynchronizerController::GetInstance();
  // The parameters are read again below, so tyres left from an earlier attachment would otherwise
  // appear twice.
  ClearTyres();
  for (int p = 0; p < GetParameterCount(); ++p) ReadParameter(GetParameterAt(p));
  ResolveSources();
  for (Tyre* tyre : m_Tyres) {
    // FindTyre has to come first, because WriteStatic goes through the materials and indices it
    // collects.
    FindTyre(*tyre);
    WriteStatic(*tyre);
  }
  return true;
}

void DirtWheelBehaviour::ResolveSources() {
  ++m_iResolves;
  const DirtPropertiesStore* store = nullptr;
  if (m_pDirt != nullptr) {
    // Takes the store of the first part that has one; the loop condition ends the search there.
    for (int slot = 0; slot < DirtComponent::kSlotCount && store == nullptr; ++slot) {
      if (const DirtyPart* part = m_pDirt->GetPart(slot)) store = part->GetStore();
    }
  }
  const DirtTypeEntry* fine = store != nullptr ? store->FindDirtType(CObjectId::FromUInt64(m_uiFineType)) : nullptr;
  const DirtTypeEntry* coarse = store != nullptr ? store->FindDirtType(CObjectId::FromUInt64(m_uiCoarseType)) : nullptr;
  m_iFine = fine != nullptr ? fine->index : -1;
  m_iCoarse = coarse != nullptr ? coarse->index : -1;
  int resolved = 0;
  const auto slotOf = [this, store](KIV::uint64 id) {
    const DirtPartEntry* entry = store != nullptr ? store->FindPart(CObjectId::FromUInt64(id)) : nullptr;
    // A non-null entry implies a store, and a store was only found through m_pDirt, so the pointer
    // can be used here without a test.
    return entry != nullptr && m_pDirt->GetPart(entry->index) != nullptr ? entry->index : -1;
  };
  for (Tyre* tyre : m_Tyres) {
    tyre->treadSlot = slotOf(tyre->tread);
    tyre->sideWallSlot = slotOf(tyre->sideWall);
    // Each tyre counts up to twice, for tread and side wall, which is why the log compares with
    // twice the number of tyres.
    resolved += (tyre->treadSlot >= 0 ? 1 : 0) + (tyre->sideWallSlot >= 0 ? 1 : 0);
  }
  if (store != nullptr) {
    WheelDirtLog().Info("vehicle %d: tyre dirt from %d of %d source(s) (fine type %d, coarse type %d)", m_iVehicle,
                        resolved, 2 * m_Tyres.Count(), m_iFine, m_iCoarse);
  }
}

void DirtWheelBehaviour::Bind(DirtComponent* dirt) {
  // The race makes the dirt parts after it hands the vehicle over: an unresolved binding is tried
  // again on the next update.
  if (dirt == m_pDirt && m_bBound) return;
  m_pDirt = dirt;
  ResolveSources();
  // Complete when there is no dirt to wait for, when either type was found, or when at least one
  // part exists. Otherwise Update calls Bind again with the same pointer.
  m_bBound = dirt == nullptr || m_iFine >= 0 || m_iCoarse >= 0 || dirt->CountParts() > 0;
}

void DirtWheelBehaviour::SetGameObject(void* gameObject) {
  auto* vehicle = static_cast<CZL_BaseVehicle*>(gameObject);
  const CZL_PhysicsComponent* physics = vehicle != nullptr ? vehicle->GetPhysicsComponent() : nullptr;
  m_iVehicle = physics != nullptr ? physics->Index : -1;
  Bind(vehicle != nullptr ? vehicle->GetDirtComponent() : nullptr);
}

void DirtWheelBehaviour::Reset() {
  static const float kClean[4] = {0, 0, 0, 0};
  for (Tyre* tyre : m_Tyres) {
    // Collecting again also forgets the queued pairs, so the next Update sends the current levels
    // even if they equal those sent before the reset.
    FindTyre(*tyre);
    for (int i = 0; i < tyre->materials.Count(); ++i) {
      QueueMaterialVector4(tyre->materials[i], tyre->indices[kTread][i], kClean);
      QueueMaterialVector4(tyre->materials[i], tyre->indices[kSideWall][i], kClean);
    }
  }
  ResolveSources();
  for (Tyre* tyre : m_Tyres) {
    tyre->loggedTenth = 0;
    for (float& v : tyre->last) v = 0.0f;
  }
}

// Decides for each tyre whether its materials hold what this behaviour last queued. That fails if
// another behaviour of this class or one naming the same semantics is present, if a material is
// not plain, or if two tyres share a material.
void DirtWheelBehaviour::CheckWriters() {
  static constexpr KIV::uint32 kWritten[2] = {kTreadSemantic, kSideWallSemantic};
  const bool shared = AnotherOfItsClass(m_pComponent, this) || AnotherBehaviourNames(m_pComponent, this, kWritten, 2);
  for (Tyre* tyre : m_Tyres) {
    bool alone = !shared && tyre->materials.AllPlain();
    for (const Tyre* other : m_Tyres) {
      if (other == tyre) continue;
      for (const KIV::Material* mine : tyre->materials) {
        // One shared material is enough: two tyres would overwrite each other's pairs there, so
        // neither may skip a write.
        for (const KIV::Material* theirs : other->materials) alone = alone && mine != theirs;
      }
    }
    tyre->alone = alone;
  }
  // Remembering the count lets Update notice added or removed behaviours and repeat the check.
  m_iBehavioursSeen = m_pComponent != nullptr ? m_pComponent->GetBehaviourCount() : 0;
}

void DirtWheelBehaviour::ReadSource(int slot, float& fine, float& coarse) const {
  // The part is fetched by slot on every call rather than kept as a pointer; a slot of -1 or an
  // empty one reads as no dirt.
  const DirtyPart* source = m_pDirt != nullptr && slot >= 0 ? m_pDirt->GetPart(slot) : nullptr;
  fine = source != nullptr ? source->GetLevel(m_iFine) : 0.0f;
  coarse = source != nullptr ? source->GetLevel(m_iCoarse) : 0.0f;
}

void DirtWheelBehaviour::Update(BehaviourInput*) {
  if (m_pDirt != nullptr && !m_bBound) Bind(m_pDirt);
  // Every tyre's changes go into the one synchronisation object, asked for once.
  MaterialParamSync* const sync = GetMaterialParamSync();
  // Runs after FindTyre has set the count to -1, or when the number of behaviours has changed.
  if (m_iBehavioursSeen < 0 || (m_pComponent != nullptr ? m_pComponent->GetBehaviourCount() : 0) != m_iBehavioursSeen) {
    CheckWriters();
  }
  for (int t = 0; t < m_Tyres.Count(); ++t) {
    Tyre& tyre = *m_Tyres[t];
    float treadFine, treadCoarse, sideFine, sideCoarse;
    ReadSource(tyre.treadSlot, treadFine, treadCoarse);
    ReadSource(tyre.sideWallSlot, sideFine, sideCoarse);
    static_assert(kTread == 0 && kSideWall == 1, "the pairs are kept by their slots");
    const float pairs[2][4] = {{treadCoarse, treadFine, 0.0f, 0.0f}, {sideCoarse, sideFine, 0.0f, 0.0f}};
    // Each pair goes the same into every material of the tyre: one the queue took for all of them
    // last is what they hold while no one else writes them, and is left out.
    bool push[2], taken[2];
    for (int p : {kTread, kSideWall}) {
      // A pair is left out only if the tyre is alone, the last pair was taken, and the bytes are
      // equal. With (0.4, 0.2) taken, a second (0.4, 0.2) is skipped, while (0.5, 0.2) is sent.
      push[p] = !tyre.alone || !tyre.pairQueued[p] || std::memcmp(tyre.queued[p], pairs[p], sizeof tyre.queued[p]) != 0;
      // Without a synchronisation object nothing is taken, so the pair stays due for the next
      // update.
      taken[p] = sync != nullptr;
    }
    const KIV::uint32 full = MaterialParamSync::FullAnswer(kValueFloat4);
    for (int i = 0; sync != nullptr && (push[kTread] || push[kSideWall]) && i < tyre.materials.Count(); ++i) {
      for (int p : {kTread, kSideWall}) {
        // The materials were collected by the tread semantic, so one of them may lack the side
        // wall parameter; an index of -1 is passed over.
        if (const KIV::int32 index = tyre.indices[p][i]; push[p] && index != -1) {
          // The push stands before the && so that one full answer does not keep the remaining
          // materials from getting the pair. A single full answer still leaves the pair marked as
          // not taken.
          taken[p] = sync->PushVector4(tyre.materials[i], index, pairs[p]) != full && taken[p];
        }
      }
    }
    for (int p : {kTread, kSideWall}) {
      if (!push[p]) continue;
      // Counts pairs per tyre, not the pushes to single materials.
      m_iQueued += sync != nullptr ? 1 : 0;
      std::memcpy(tyre.queued[p], pairs[p], sizeof tyre.queued[p]);
      // If any material missed the pair, this stays false and the whole pair is sent again next
      // time, even with unchanged levels.
      tyre.pairQueued[p] = taken[p];
    }
    // The log reads back from the first material, so a tyre without materials is left out.
    if (!tyre.materials.IsEmpty()) {
      float most = 0.0f;
      for (float x : {treadFine, treadCoarse, sideFine, sideCoarse}) most = x > most ? x : most;
      // Cuts to tenths, so a line appears only when the dirtiest of the four levels enters another
      // tenth: 0.42 to 0.47 stays at 4 and logs nothing.
      const int tenth = static_cast<int>(most * 10.0f);
      if (tenth != tyre.loggedTenth) {
        tyre.loggedTenth = tenth;
        float drawnTread[4] = {0, 0, 0, 0}, drawnSide[4] = {0, 0, 0, 0};
        tyre.materials[0]->GetParamByIndex(tyre.indices[kTread][0], drawnTread, sizeof drawnTread);
        tyre.materials[0]->GetParamByIndex(tyre.indices[kSideWall][0], drawnSide, sizeof drawnSide);
        WheelDirtLog().Info("vehicle %d: tyre %d dirt tread %.3f %.3f sidewall %.3f %.3f (coarse fine; last frame tread %.3f "
                            "%.3f sidewall %.3f %.3f, drawn tread %.3f %.3f sidewall %.3f %.3f)",
                            m_iVehicle, t, treadCoarse, treadFine, sideCoarse, sideFine, tyre.last[0], tyre.last[1],
                            tyre.last[2], tyre.last[3], drawnTread[0], drawnTread[1], drawnSide[0], drawnSide[1]);
      }
    }
    // Saved after the log line, which sets the values of the previous update beside those read
    // back from the material.
    tyre.last[0] = treadCoarse;
    tyre.last[1] = treadFine;
    tyre.last[2] = sideCoarse;
    tyre.last[3] = sideFine;
  }
}

}  // namespace GCLib
