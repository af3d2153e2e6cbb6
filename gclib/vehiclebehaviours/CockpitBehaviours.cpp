/*
 * Drives cockpit instruments by rewriting the matrices of 3D objects each frame. On Attach an
 * instrument finds its graphic items and copies the rest matrices of their objects; Update then
 * checks the input's class and shows, hides or turns those objects through their buffer
 * controllers. Rest matrices have to be read before the first hide or turn, and the m_bAttached
 * check keeps a repeated Attach from reading them again. The digital read-outs and rev lights hide
 * a whole item first, then show the chosen parts, with random faults from a Flicker that keeps its
 * own seed.
 */
#include "gclib/vehiclebehaviours/CockpitBehaviours.h"

#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>

#include "gclib/component/BufferController.h"
#include "gclib/component/GraphicComponent.h"
#include "gclib/component/GraphicItem.h"
#include "genericlib/CObjectId.h"
#include "genericlib/meta/DescribeClass.h"
#include "kiv/core/LogContext.h"
#include "kiv/render/RenderObjects.h"

namespace GCLib {

namespace {

const KIV::LogContext& CockpitLog() {
  static const KIV::LogContext log("/GCLib/VehicleBehaviours");
  return log;
}

constexpr float kDegToRad = 0.017453292f;

// Both records exist before the first frame, as the configuration reader looks them up by name.
const KIV::Metadata::Class* const g_analogicConfig = AnalogicRPMBehaviour::Config::GetMetadata();
const KIV::Metadata::Class* const g_digitalConfig = DigitalRPMBehaviour::Config::GetMetadata();

// The number of a name made from the pattern (one %u), or -1 when the name does not fit it.
int ParseIndex(const char* name, const char* pattern) {
  // The appended %n stores how many characters were read and is not counted in sscanf's result.
  // "Gear5" with "Gear%u" gives value 5 and consumed 5, the end of the name. If text after the
  // number does not match, consumed stays 0 and the terminator test fails; "RPM3xx" with "RPM%ux"
  // stops one x early and fails too.
  unsigned value = 0;
  int consumed = 0;
  char format[64];
  std::snprintf(format, sizeof(format), "%s%%n", pattern);
  if (std::sscanf(name, format, &value, &consumed) != 1) return -1;
  if (name[consumed] != '\0') return -1;
  // Larger values would turn negative in the cast and look like the -1 of a failed match.
  if (value > 0x7FFFFFFFu) return -1;
  return static_cast<int>(value);
}

bool NameIs(const GraphicItem* item, const char* name) { return std::strcmp(item->GetName().c_str(), name) == 0; }

// The digit place selected by the first run of x letters found after the first character.
int FindPlace(const char* name, const char* const* runs, int runCount) {
  // The runs have to be ordered longest first, because strstr also finds "x" inside "xxxx". With
  // the runs "xxxx", "xxx", "xx", "x", the name "RPM3xx" gives 2 and "RPM3", which has no x, gives
  // runCount, 4.
  for (int r = 0; r < runCount; ++r) {
    const char* found = std::strstr(name + (name[0] != '\0' ? 1 : 0), runs[r]);
    if (found != nullptr) return r;
  }
  return runCount;
}

}  // namespace

CockpitBehaviourInput* AsCockpitInput(BehaviourInput* input) {
  // The class id is compared exactly before the static cast, so a derived input that reports an id
  // of its own is refused as well.
  if (input == nullptr || input->GetClassId() != CockpitBehaviourInput::kClassId) return nullptr;
  return static_cast<CockpitBehaviourInput*>(input);
}

// ---- matrices ------------------------------------------------------------------------------------

KIV::GMatrix ReadLocalMatrix(const KIV::CObject3d* object) {
  // A null object yields the identity, which lets Capture keep one matrix per object index even
  // where an entry is empty.
  KIV::GMatrix m = KIV::GMatrix::IDENTITY;
  if (object != nullptr) std::memcpy(m.m, object->GetLocalMatrix(), sizeof(m.m));
  return m;
}

void WriteObjectMatrix(KIV::CObject3d* object, BufferController* controller, const KIV::GMatrix& matrix) {
  if (object == nullptr) return;
  // A caller that already has the controller passes it in and saves the lookup; null means it is
  // found or created here.
  if (controller == nullptr) controller = GetOrCreateBufferController(object);
  StoreMatrix(controller, matrix);
}

// The axis has to be of unit length. The rotation is the left factor and translation sits in row
// 3, so the object turns about its own origin and the position row of the rest matrix comes
// through unchanged.
KIV::GMatrix RotateLocal(const KIV::GVector3& axis, float angle, const KIV::GMatrix& rest) {
  KIV::GMatrix r;
  KIV::GMatrix::FromUnitAxisAngle(axis, r, angle);
  KIV::GMatrix out;
  r.Multiply(out, rest);
  return out;
}

void TurnedObject::Store(const BufferLock& held, KIV::CObject3d* object, const KIV::GVector3& axis, float angle,
                         const KIV::GMatrix& rest) {
  if (object == nullptr) return;
  // A different object invalidates the kept matrix even if angle, axis and rest are the same.
  if (object != m_Object.object) {
    m_Object.object = object;
    m_bKnown = false;
  }
  // Comparing bits rather than values means that a NaN angle repeated with the same bits counts as
  // unchanged, whereas 0.0 and -0.0 count as different and cause a rebuild.
  if (!m_bKnown || std::memcmp(&m_fAngle, &angle, sizeof angle) != 0 || std::memcmp(&m_Axis, &axis, sizeof axis) != 0 ||
      std::memcmp(&m_Rest, &rest, sizeof rest) != 0) {
    m_Turned = RotateLocal(axis, angle, rest);
    m_Axis = axis;
    m_fAngle = angle;
    m_Rest = rest;
    m_bKnown = true;
  }
  // The matrix is stored on every call, including those that reuse it, so anything written to the
  // object in between is replaced.
  StoreMatrix(held, m_Object.Controller(), m_Turned);
}

// ---- handles -------------------------------------------------------------------------------------

const KIV::GMatrix& GraphicItemHandle::HideMatrix() {
  static const KIV::GMatrix hide = [] {
    KIV::GMatrix m = KIV::GMatrix::IDENTITY;
    // Row 3 is the translation row, so this element is the height.
    m.m[3][1] = -10000.0f;
    return m;
  }();
  return hide;
}

// Reads the matrices the objects have at this moment and treats them as the rest pose. Capturing
// after a Hide would record the hide matrix, and Show could then never bring the object back. A
// null item empties the handle, which makes Show and Hide do nothing.
void GraphicItemHandle::Capture(GraphicItem* item) {
  m_pItem = item;
  m_Matrices.Clear();
  if (item == nullptr) return;
  for (int i = 0; i < item->GetObjectCount(); ++i) m_Matrices.PushBack(ReadLocalMatrix(item->GetObject(i)));
}

void GraphicItemHandle::Show() const {
  if (m_pItem == nullptr) return;
  // Objects and matrices are paired by index, so the smaller count bounds the loop if the item's
  // object count has changed since Capture.
  const int n = m_pItem->GetObjectCount() < m_Matrices.Count() ? m_pItem->GetObjectCount() : m_Matrices.Count();
  for (int i = 0; i < n; ++i) {
    const GraphicItem::ObjectEntry& e = m_pItem->GetObjectEntry(i);
    WriteObjectMatrix(e.object, e.Controller(), m_Matrices[i]);
  }
}

void GraphicItemHandle::Hide() const {
  if (m_pItem == nullptr) return;
  // Hiding needs no captured matrix, so this loop covers all objects the item has now.
  for (int i = 0; i < m_pItem->GetObjectCount(); ++i) {
    const GraphicItem::ObjectEntry& e = m_pItem->GetObjectEntry(i);
    WriteObjectMatrix(e.object, e.Controller(), HideMatrix());
  }
}

// ---- flicker -------------------------------------------------------------------------------------

float Ran0(KIV::int32& seed) {
  // One step of seed * 16807 mod 2147483647, split by Schrage's method so that the products fit in
  // 32 bits: the remainder is at most 127772, and 16807 * 127772 = 2147464004. The mask makes a
  // starting seed of 0 usable. From seed 0 the masked state is 123459876, k is 966, the remainder
  // is 31158, and the new state 520932930 gives a draw of about 0.2426.
  constexpr KIV::int32 kA = 16807, kM = 2147483647, kQ = 127773, kR = 2836, kMask = 123459876;
  seed ^= kMask;
  const KIV::int32 k = seed / kQ;
  seed = kA * (seed - k * kQ) - kR * k;
  if (seed < 0) seed += kM;
  const float value = static_cast<float>(seed) * (1.0f / 2147483648.0f);
  seed ^= kMask;
  if (seed == 0) seed = 123459875;
  return value;
}

void Flicker::Resize(int count) {
  // Resizing also drops the flags already set; the seed is left alone, so the random sequence
  // carries on.
  flags.Clear();
  for (int i = 0; i < count; ++i) flags.PushBack(0);
}

void Flicker::Clear() {
  for (KIV::uint8& f : flags) f = 0;
}

void Flicker::UpdateFlag(int index, float level) {
  // An index out of range returns before any draw, so it does not advance the seed.
  if (index < 0 || index >= flags.Count()) return;
  // The first draw toggles the flag with a chance of level * 0.1, and the second clears it with a
  // chance of 1 - level * 0.95. At level 0.5 that is 5% and 52.5%; at level 1 it is 10% and 5%, so
  // faults last longer as the level rises. At level 0 nothing toggles and the flag is cleared.
  if (Ran0(seed) < level * 0.1f) flags[index] = flags[index] != 0 ? 0 : 1;
  if (Ran0(seed) < 1.0f - level * 0.95f) flags[index] = 0;
}

namespace {

// Flagged objects of the item receive the hide matrix directly.
void GlitchItem(GraphicItem* item, Flicker& flicker, float level) {
  // Has to run after the digits are shown, since it overwrites the matrices of flagged objects.
  // The effect lasts until the next Update writes them again.
  if (item == nullptr) return;
  // The item may hold more objects than there are flags; growing first keeps flags[i] below within
  // bounds.
  if (flicker.flags.Count() < item->GetObjectCount()) flicker.Resize(item->GetObjectCount());
  for (int i = 0; i < item->GetObjectCount(); ++i) {
    flicker.UpdateFlag(i, level);
    if (flicker.flags[i] != 0) {
      const GraphicItem::ObjectEntry& e = item->GetObjectEntry(i);
      WriteObjectMatrix(e.object, e.Controller(), GraphicItemHandle::HideMatrix());
    }
  }
}

}  // namespace

// ---- analogue rev counter ------------------------------------------------------------------------

KIV::Metadata::Class* AnalogicRPMBehaviour::Config::GetMetadata() {
  using C = AnalogicRPMBehaviour::Config;
  // The second template argument equals the number of properties added in the lambda; change both
  // together when a field is added.
  return DescribeClass<C, 4>(
      {"GCLib::AnalogicRPMBehaviour::Config", nullptr, CObjectId::ValueOfName("GCLib::AnalogicRPMBehaviour::Config"),
       "ClassID"},
      [](ClassProperties& p) {
        p.Add<GReal>("m_MinRpm", offsetof(C, m_MinRpm), sizeof(float));
        p.Add<GReal>("m_MaxRpm", offsetof(C, m_MaxRpm), sizeof(float));
        p.Add<GReal>("m_MinAngle", offsetof(C, m_MinAngle), sizeof(float));
        p.Add<GReal>("m_MaxAngle", offsetof(C, m_MaxAngle), sizeof(float));
      });
}

// Holding null gives up the counted needle.
AnalogicRPMBehaviour::~AnalogicRPMBehaviour() { m_Needle.HoldInstead(nullptr); }

void AnalogicRPMBehaviour::FindNeedle() {
  const GraphicItem* item = GetGraphicItem(0);
  KIV::CObject3d* const found = item != nullptr && item->GetObjectCount() > 0 ? item->GetObject(0) : nullptr;
  // HoldInstead returns false when the object is the one already held. Its matrix is by then the
  // turned one, so reading it again as the rest would add the current angle on top at each search.
  if (!m_Needle.HoldInstead(found)) return;
  m_Rest = found != nullptr ? ReadLocalMatrix(found) : KIV::GMatrix::IDENTITY;
}

bool AnalogicRPMBehaviour::Attach(GraphicComponentInterface* component) {
  // A second Attach returns before the search and still reports success.
  if (m_bAttached) return true;
  if (!GraphicBehaviourInterface::Attach(component)) return false;
  SetItemsChanged(false);  // found now: the first update need not look again
  FindNeedle();
  return true;
}

float AnalogicRPMBehaviour::NeedleAngle(float rpm) const {
  const float range = m_Config.m_MaxRpm - m_Config.m_MinRpm;
  float t = range != 0.0f ? (rpm - m_Config.m_MinRpm) / range : 0.0f;
  // Written as a negated comparison so that a NaN also becomes 0.
  if (!(t > 0.0f)) t = 0.0f;
  return m_Config.m_MinAngle + (m_Config.m_MaxAngle - m_Config.m_MinAngle) * t;
}

void AnalogicRPMBehaviour::Update(BehaviourInput* input) {
  // Done before the input is checked, so a changed item list is picked up even in a frame with
  // another class of input.
  if (TakeItemsChanged()) FindNeedle();
  CockpitBehaviourInput* cockpit = AsCockpitInput(input);
  if (cockpit == nullptr || m_Needle.object == nullptr) return;
  const float angle = NeedleAngle(cockpit->m_fEngineSpeed);
  // Turned from the rest matrix each frame, not from the last result, so no error builds up. The
  // sign is reversed because a growing angle has to turn the needle the negative way about y.
  StoreMatrix(m_Needle.Controller(), RotateLocal(KIV::GVector3{0, 1, 0}, -angle * kDegToRad, m_Rest));
  // Logged once per behaviour, when the needle is more than one degree past its minimum; with the
  // default configuration that is at about 3139 rpm.
  if (!m_bTurnTold && angle > m_Config.m_MinAngle + 1.0f) {
    m_bTurnTold = true;
    CockpitLog().Info("rev counter: the needle turns off its rest, %.1f degree(s) at %.0f rpm", angle, cockpit->m_fEngineSpeed);
  }
}

// ---- digital rev counter -------------------------------------------------------------------------

KIV::Metadata::Class* DigitalRPMBehaviour::Config::GetMetadata() {
  using C = DigitalRPMBehaviour::Config;
  return DescribeClass<C, 2>(
      {"GCLib::DigitalRPMBehaviour::Config", nullptr, CObjectId::ValueOfName("GCLib::DigitalRPMBehaviour::Config"),
       "ClassID"},
      [](ClassProperties& p) {
        p.Add<GReal>("m_MinRpm", offsetof(C, m_MinRpm), sizeof(float));
        p.Add<GReal>("m_MaxRpm", offsetof(C, m_MaxRpm), sizeof(float));
      });
}

DigitalRPMBehaviour::~DigitalRPMBehaviour() { m_Segments.Free(); }

bool DigitalRPMBehaviour::Attach(GraphicComponentInterface* component) {
  if (m_bAttached) return true;
  if (!GraphicBehaviourInterface::Attach(component)) return false;
  // The segments are counted in a first pass so that the array has its full size before the second
  // pass fills it by index, whatever order the items come in.
  int segments = 0;
  for (int i = GetGraphicItemCount() - 1; i >= 0; --i) {
    if (ParseIndex(GetGraphicItem(i)->GetName().c_str(), "DigitalRPM%u") >= 0) ++segments;
  }
  m_Segments.Clear();
  for (int i = 0; i < segments; ++i) m_Segments.PushBack(GraphicItemHandle());
  // The two tables go together: kPatterns[place] is the pattern for the run that FindPlace
  // reports, and the last pattern is for a name without any x.
  static const char* const kRuns[4] = {"xxxx", "xxx", "xx", "x"};
  static const char* const kPatterns[5] = {"RPM%uxxxx", "RPM%uxxx", "RPM%uxx", "RPM%ux", "RPM%u"};
  for (int i = GetGraphicItemCount() - 1; i >= 0; --i) {
    GraphicItem* item = GetGraphicItem(i);
    const char* name = item->GetName().c_str();
    const int segment = ParseIndex(name, "DigitalRPM%u");
    if (segment >= 0) {
      // Segment numbers are expected to run from 0 without gaps. With items numbered 0, 1 and 5
      // the count is 3, so 5 is skipped and slot 2 stays an empty handle that shows nothing.
      if (segment < segments) m_Segments[segment].Capture(item);
      continue;
    }
    if (NameIs(item, "DigitalNumberRPM")) {
      m_pNumberItem = item;
      m_Number.Capture(item);
      m_NumberFlicker.Resize(item->GetObjectCount());
      continue;
    }
    if (std::strncmp(name, "RPM", 3) != 0) continue;
    const int place = FindPlace(name, kRuns, 4);  // 0: ten thousands .. 4: units
    const int digit = ParseIndex(name, kPatterns[place]);
    if (digit < 0 || digit >= 10) continue;
    // The place counts down from the highest digit while m_Digits counts up from the units.
    // "RPM7xxx" has place 1 and digit 7 and goes to m_Digits[3][7], the 7 of the thousands.
    m_Digits[4 - place][digit].Capture(item);
  }
  m_SegmentFlicker.Resize(segments);
  return true;
}

void DigitalRPMBehaviour::Reset() {
  // Only the flags are cleared; the seeds run on, so the faults after a reset do not repeat the
  // earlier ones from the start.
  m_SegmentFlicker.Clear();
  m_NumberFlicker.Clear();
}

void DigitalRPMBehaviour::Update(BehaviourInput* input) {
  CockpitBehaviourInput* cockpit = AsCockpitInput(input);
  if (cockpit == nullptr) return;
  const float f = cockpit->m_fFlickerLevel;
  const float range = m_fMaxRpm - m_fMinRpm;
  float t = (cockpit->m_fEngineSpeed - m_fMinRpm) / range;
  // Engine speeds below the minimum, and a NaN, light no segment.
  if (!(t > 0.0f)) t = 0.0f;
  const int n = m_Segments.Count();
  // Adding 0.5 rounds to the nearest segment: 20 segments at 11000 rpm give t = 0.5 and 10.5, so
  // 10 are lit. Above the maximum speed lit may exceed n, which simply lights them all.
  const float litValue = static_cast<float>(n) * t + 0.5f;
  // Converting a float beyond the int range is undefined, so huge values are replaced before the
  // cast.
  const int lit = litValue > 2.0e9f ? 0x7FFFFFFF : static_cast<int>(litValue);
  // The flags move on every frame, but they only take effect in frames where the draw below falls
  // under the fault level.
  for (int i = 0; i < n; ++i) m_SegmentFlicker.UpdateFlag(i, f);
  const bool glitch = m_SegmentFlicker.Draw(f);
  for (int i = n - 1; i >= 0; --i) {
    // A flagged segment shows the opposite of its proper state, so a fault can darken a lit
    // segment or light a dark one.
    const bool flagged = glitch && m_SegmentFlicker.flags[i] != 0;
    if (i >= lit) {
      if (flagged) m_Segments[i].Show(); else m_Segments[i].Hide();
    } else {
      if (flagged) m_Segments[i].Hide(); else m_Segments[i].Show();
    }
  }
  // Clears the digits of the last frame. This relies on the number item containing the digit
  // objects, as nothing else here hides m_Digits.
  m_Number.Hide();
  const float rpm = cockpit->m_fEngineSpeed;
  // Below 1 rpm the number stays blank. The upper limit keeps v / 10000 at 9 or less, inside the
  // digit table. 12345 shows 1, 2, 3, 4, 5, and 950 shows as 00950 because leading zeros are not
  // suppressed.
  if (rpm >= 1.0f && rpm < 100000.0f) {
    const int v = static_cast<int>(rpm);
    m_Digits[4][v / 10000].Show();
    m_Digits[3][(v % 10000) / 1000].Show();
    m_Digits[2][(v % 1000) / 100].Show();
    m_Digits[1][(v % 100) / 10].Show();
    m_Digits[0][v % 10].Show();
  }
  // Shares the segments' draw, so number and bar fail in the same frames, but uses flags of its
  // own.
  if (glitch) GlitchItem(m_pNumberItem, m_NumberFlicker, f);
}

// ---- gears ---------------------------------------------------------------------------------------

bool DigitalGearsBehaviour::Attach(GraphicComponentInterface* component) {
  if (m_bAttached) return true;
  if (!GraphicBehaviourInterface::Attach(component)) return false;
  for (int i = GetGraphicItemCount() - 1; i >= 0; --i) {
    GraphicItem* item = GetGraphicItem(i);
    if (NameIs(item, "DigitalGears")) {
      m_pAllItem = item;
      m_All.Capture(item);
      m_Flicker.Resize(item->GetObjectCount());
    } else if (NameIs(item, "GearReverse")) {
      m_Reverse.Capture(item);
    } else {
      const int gear = ParseIndex(item->GetName().c_str(), "Gear%u");
      // Ten gears fit the table; an item with a higher number is left out of it.
      if (gear >= 0 && gear < 10) m_Gears[gear].Capture(item);
    }
  }
  return true;
}

void DigitalGearsBehaviour::Update(BehaviourInput* input) {
  CockpitBehaviourInput* cockpit = AsCockpitInput(input);
  if (cockpit == nullptr) return;
  // Everything goes dark first, so only the current gear has to be shown and the previous one need
  // not be remembered.
  m_All.Hide();
  // The digit table holds gears 0 to 9: a higher gear shows no digit rather than reading past it.
  if (cockpit->m_iGear < 0) {
    m_Reverse.Show();
  } else if (cockpit->m_iGear < 10) {
    m_Gears[cockpit->m_iGear].Show();
  }
  const float f = cockpit->m_fFlickerLevel;
  // The flags advance only in frames where this draw succeeds. At level 0 it cannot, since a draw
  // is not below 0.
  if (m_Flicker.Draw(f)) GlitchItem(m_pAllItem, m_Flicker, f);
}

// ---- road speed ----------------------------------------------------------------------------------

int DigitalSpeedBehaviour::ReadOut(float speed, bool miles) {
  // 28 m/s gives 100.8 and reads 100, or 62 with miles set.
  const float v = speed * (miles ? 2.2374146f : 3.6f);
  // -1 means a blank read-out. Speeds between -1 and 0 truncate to 0, so slow rolling backwards
  // still shows a number. NaN fails the first test, and the limit of 1000 keeps v / 100 within the
  // ten digits. The input's default speed of -1 m/s gives -3.6 and therefore a blank.
  if (!(v > -1.0f) || v >= 1000.0f) return -1;
  return static_cast<int>(v);
}

bool DigitalSpeedBehaviour::Attach(GraphicComponentInterface* component) {
  if (m_bAttached) return true;
  if (!GraphicBehaviourInterface::Attach(component)) return false;
  static const char* const kRuns[2] = {"xx", "x"};
  static const char* const kPatterns[3] = {"Speed%uxx", "Speed%ux", "Speed%u"};
  for (int i = GetGraphicItemCount() - 1; i >= 0; --i) {
    GraphicItem* item = GetGraphicItem(i);
    const char* name = item->GetName().c_str();
    if (NameIs(item, "DigitalSpeed")) {
      m_pAllItem = item;
      m_All.Capture(item);
      m_Flicker.Resize(item->GetObjectCount());
      continue;
    }
    if (std::strncmp(name, "Speed", 5) != 0) continue;
    const int place = FindPlace(name, kRuns, 2);  // 0: hundreds .. 2: units
    const int digit = ParseIndex(name, kPatterns[place]);
    if (digit < 0 || digit >= 10) continue;
    // "Speed4x" has place 1 and digit 4 and goes to m_Digits[1][4], the 4 of the tens.
    m_Digits[2 - place][digit].Capture(item);
  }
  return true;
}

void DigitalSpeedBehaviour::Update(BehaviourInput* input) {
  CockpitBehaviourInput* cockpit = AsCockpitInput(input);
  if (cockpit == nullptr) return;
  m_All.Hide();
  const int v = ReadOut(cockpit->m_fRoadSpeed, cockpit->m_bMiles);
  if (v >= 0) {
    m_Digits[2][v / 100].Show();
    m_Digits[1][(v % 100) / 10].Show();
    m_Digits[0][v % 10].Show();
  }
  const float f = cockpit->m_fFlickerLevel;
  if (m_Flicker.Draw(f)) GlitchItem(m_pAllItem, m_Flicker, f);
}

// ---- rev lights ----------------------------------------------------------------------------------

bool RPMLedBehaviour::Attach(GraphicComponentInterface* component) {
  if (m_bAttached) return true;
  if (!GraphicBehaviourInterface::Attach(component)) return false;
  for (int i = GetGraphicItemCount() - 1; i >= 0; --i) {
    GraphicItem* item = GetGraphicItem(i);
    if (NameIs(item, "RpmAll")) {
      m_All.Capture(item);
      // The number of lights comes from the objects of this item, not from how many "OverDrive"
      // items exist; a light without such an item stays an empty handle.
      m_iLights = item->GetObjectCount();
      m_Flicker.Resize(m_iLights);
    } else if (NameIs(item, "GearLed")) {
      m_GearLed.Capture(item);
    } else {
      const int k = ParseIndex(item->GetName().c_str(), "OverDrive%uxx");
      // Names count from 1 and the table from 0: "OverDrive3xx" becomes m_Lights[2].
      if (k >= 1 && k <= 12) m_Lights[k - 1].Capture(item);
    }
  }
  return true;
}

void RPMLedBehaviour::Update(BehaviourInput* input) {
  CockpitBehaviourInput* cockpit = AsCockpitInput(input);
  if (cockpit == nullptr) return;
  const float f = cockpit->m_fFlickerLevel;
  // The bar fails in at most about a tenth of the frames, at level 1, and its flags advance only
  // in those.
  const bool glitch = m_Flicker.Draw(f * 0.1f);
  if (glitch) {
    for (int i = 0; i < m_iLights; ++i) m_Flicker.UpdateFlag(i, f);
  }
  // The extra one in the factor makes the bar fill before the fraction reaches 1. With 12 lights a
  // fraction of 0.5 gives 6.5, so 6 are lit, and all 12 are lit from 12/13, about 0.92.
  const float litValue = cockpit->m_fRevLightFraction * static_cast<float>(m_iLights + 1);
  // The upper limit is tested on the float before the cast, so a huge fraction cannot overflow the
  // int; a NaN or negative fraction lights nothing.
  int lit = litValue > 0.0f ? (litValue >= static_cast<float>(m_iLights) ? m_iLights : static_cast<int>(litValue)) : 0;
  if (lit > m_iLights) lit = m_iLights;
  m_All.Hide();
  for (int i = 0; i < m_iLights && i < 12; ++i) {
    const bool flagged = glitch && m_Flicker.flags[i] != 0;
    if (flagged) {
      if (i < lit) m_Lights[i].Hide(); else m_Lights[i].Show();
    } else if (i < lit) {
      m_Lights[i].Show();
    }
  }
  if (lit == m_iLights) m_GearLed.Show(); else m_GearLed.Hide();
}

// ---- steering ------------------------------------------------------------------------------------

SteeringBehaviour::SteeringBehaviour(int kind) : m_iKind(kind >= 0 && kind <= 5 ? kind : 0) {}

SteeringBehaviour::~SteeringBehaviour() {
  // The entries are allocated in Attach and owned by this behaviour.
  for (Entry* e : m_Entries) {
    e->rest.Free();
    delete e;
  }
  m_Entries.Free();
}

bool SteeringBehaviour::Attach(GraphicComponentInterface* component) {
  if (m_bAttached) return true;
  if (!GraphicBehaviourInterface::Attach(component)) return false;
  for (GraphicItem* item : m_GraphicItems) {
    // One entry is added per item in list order, because Update pairs entries and items by index.
    Entry* e = new Entry();
    for (int i = 0; i < item->GetObjectCount(); ++i) e->rest.PushBack(ReadLocalMatrix(item->GetObject(i)));
    m_Entries.PushBack(e);
  }
  return true;
}

void SteeringBehaviour::Update(BehaviourInput* input) {
  CockpitBehaviourInput* cockpit = AsCockpitInput(input);
  if (cockpit == nullptr) return;
  static const KIV::GVector3 kAxes[3] = {KIV::GVector3{0, 0, 1}, KIV::GVector3{0, 1, 0}, KIV::GVector3{1, 0, 0}};
  // Kinds 0 to 2 turn about z, y and x, and kinds 3 to 5 about the same axes the other way. Kind 4
  // gives 4 % 3 = 1, the y axis, with sign -1.
  const KIV::GVector3& axis = kAxes[m_iKind % 3];
  const float sign = m_iKind >= 3 ? -1.0f : 1.0f;
  for (int i = 0; i < m_Entries.Count() && i < m_GraphicItems.Count(); ++i) {
    Entry* e = m_Entries[i];
    GraphicItem* item = m_GraphicItems[i];
    e->angle = cockpit->m_fSteeringAngle;
    e->cursor = 0;
    // The cursor keeps step with the object index, and the loop ends when either the objects or
    // the stored rest matrices run out.
    for (int o = 0; o < item->GetObjectCount() && e->cursor < e->rest.Count(); ++o, ++e->cursor) {
      const GraphicItem::ObjectEntry& entry = item->GetObjectEntry(o);
      WriteObjectMatrix(entry.object, entry.Controller(), RotateLocal(axis, sign * e->angle, e->rest[e->cursor]));
    }
  }
}

// ---- cockpit -------------------------------------------------------------------------------------

const KIV::CGrowableArray<KIV::uint64>& CameraManagerListener::RiderItems() {
  static const KIV::CGrowableArray<KIV::uint64> items = [] {
    KIV::CGrowableArray<KIV::uint64> list;
    list.PushBack(KIV::Hash64("Suit"));
    list.PushBack(KIV::Hash64("Helmet"));
    return list;
  }();
  return items;
}

bool CockpitBehaviour::Attach(GraphicComponentInterface* component) {
  if (m_bAttached) return true;
  if (!GraphicBehaviourInterface::Attach(component)) return false;
  // The listener learns of the component only after the base class has accepted it.
  m_Listener.SetComponent(component);
  return true;
}

}  // namespace GCLib
