/*
 * Gives a race element its do-nothing base behaviour and describes the element, its configuration
 * and its settings to reflection. Init stores the three records, the operations after it do
 * nothing until a derived class overrides them, and Release drops the configuration and the race
 * again. GetName and GetConfigClassID read through the configuration, so their answers identify an
 * element only while it holds one.
 */
#include "gamelib/elements/RaceElement.h"

#include <cstddef>

#include "genericlib/meta/DescribeClass.h"

const CObjectId& RaceElement::Settings::StaticClassID() {
  static const CObjectId s_id("RaceElementSettings");
  return s_id;
}

const KIV::uint64& RaceElement::Config::StaticClassID() {
  static const KIV::uint64 s_id = CObjectId::ValueOfName("RaceElement::Config");
  return s_id;
}

const KIV::uint64& RaceElement::Config::GetClassID() const { return StaticClassID(); }

const KIV::uint64& RaceElement::StaticClassID() {
  static const KIV::uint64 s_id = CObjectId::ValueOfName("RaceElement");
  return s_id;
}

const KIV::uint64* RaceElement::GetClassID() const { return &StaticClassID(); }

void RaceElement::Init(Config* config, Settings* settings, CAbsRace* race) {
  m_pConfig = config;
  m_pSettings = settings;
  m_pRace = race;
  // Copied once, so a later change to the record's flag does not reach the element. Without
  // settings the flag keeps its value, true in a new element.
  if (settings != nullptr) m_bEnabled = settings->m_bEnabled;
}

void RaceElement::Setup(CAbsRace*) {}

int RaceElement::Release(CAbsRace*) {
  // From here on GetName answers the empty name and GetConfigClassID 0. The cleared race also
  // tells ~RaceState that the release has been done.
  m_pConfig = nullptr;
  m_pRace = nullptr;
  return 0;
}

void RaceElement::Activate(void*) {}
int RaceElement::Update(const StepInfo*) { return 0; }
void RaceElement::FrameUpdate(float) {}
int RaceElement::Deactivate(void*) { return 0; }
void RaceElement::Reset() {}
void RaceElement::ReadState(NET::BitStream&) {}
void RaceElement::WriteState(NET::BitStream&) {}

CObjectId RaceElement::GetName() const { return m_pConfig != nullptr ? m_pConfig->Name : CObjectId(); }

// The call is virtual, so a derived configuration answers with its own identifier rather than the
// base one.
KIV::uint64 RaceElement::GetConfigClassID() const { return m_pConfig != nullptr ? m_pConfig->GetClassID() : 0; }

// The records are polymorphic; g++ gives their member offsets with single inheritance.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

KIV::Metadata::Class* RaceElement::Settings::GetMetadata() {
  using S = RaceElement::Settings;
  // The 2 matches the number of properties the callback adds, as in the other descriptions here;
  // keep the two in step. The enabled flag is not among them.
  return DescribeClass<S, 2, kNotCreatable>({"RaceElementSettings", nullptr, StaticClassID().ToUInt64(), "ClassID"},
                                            [](ClassProperties& p) {
                                              p.AddGetter<GUInt64, S>("ClassID", &S::GetClassID);
                                              p.Add<CObjectId>("Id", offsetof(S, Id), sizeof(CObjectId));
                                            });
}

KIV::Metadata::Class* RaceElement::Config::GetMetadata() {
  using C = RaceElement::Config;
  // CreateElement is pure virtual, so a base record cannot be instantiated; only derived
  // configurations can be.
  return DescribeClass<C, 2, kNotCreatable>({"RaceElement::Config", nullptr, StaticClassID(), "ClassID"},
                                            [](ClassProperties& p) {
                                              p.AddGetter<GUInt64, C>("ClassID", &C::GetClassID);
                                              p.Add<CObjectId>("Name", offsetof(C, Name), sizeof(CObjectId));
                                            });
}

KIV::Metadata::Class* RaceElement::GetMetadata() {
  using E = RaceElement;
  return DescribeClass<E, 3, kNotCreatable>({"RaceElement", nullptr, StaticClassID(), "ClassID"},
                                            [](ClassProperties& p) {
                                              p.AddGetter<GUInt64, E>("ClassID", &E::GetClassID);
                                              p.Add<Config*>("Config", offsetof(E, m_pConfig), sizeof(void*));
                                              p.Add<Settings*>("Settings", offsetof(E, m_pSettings), sizeof(void*));
                                            });
}

#pragma GCC diagnostic pop
