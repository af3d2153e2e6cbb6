/*
 * Reads the replay settings from XML into a tree of owned records and builds replay elements from
 * the records at its leaves. LoadReplaySettingsRecord fills the tree through the metadata
 * descriptions below, then lets StreamsEveryFrame judge full-replay records that go to disk and
 * clears the Mode of those refused. GetControllerProperties later picks a controller record by
 * Mode. An element record's CreateElement tests its own values first, then calls PrepareElement,
 * binds the policies, makes the element and hands it to FinishElement. Elements use the recordable
 * and policies of their record, so the settings must stay alive until the elements are gone.
 */
#include "replay/ReplaySettings.h"
#include "replay/ReplayMetadata.h"

#include <cstddef>
#include <new>

#include "genericlib/CObjectId.h"
#include "genericlib/MemoryHelpers.h"
#include "genericlib/meta/DescribeClass.h"
#include "genericlib/xml/XmlMetadataReader.h"
#include "kiv/core/LogContext.h"
#include "kiv/meta/Enum.h"
#include "kiv/meta/Instancer.h"
#include "replay/ConstantFrameRateElement.h"
#include "replay/HighlightReplayElement.h"
#include "replay/Recordable.h"
#include "replay/RecordingPolicy.h"
#include "replay/RunLengthReplayElement.h"
#include "replay/VariableFrameRateElement.h"

namespace Replay {

namespace {

const KIV::LogContext& SettingsLog() {
  static const KIV::LogContext log("/LIBS/replayRec");
  return log;
}

// A composed policy needs its operator and both policies, at every depth.
bool IsPolicyComplete(const RecordingPolicy* policy) {
  const auto* composed = dynamic_cast<const ComposedPolicy*>(policy);
  // dynamic_cast gives null both for a null pointer and for a policy that is not composed, so this
  // line settles both: null is incomplete, a simple policy is complete.
  if (composed == nullptr) return policy != nullptr;
  // One gap fails the whole tree: an operator with a simple first policy and a null second one
  // gives false.
  return composed->m_pOperator != nullptr && IsPolicyComplete(composed->m_pFirst) &&
         IsPolicyComplete(composed->m_pSecond);
}

// An optional policy is either absent or complete.
bool IsOptionalPolicyUsable(const RecordingPolicy* policy) { return policy == nullptr || IsPolicyComplete(policy); }

// Constructs the element with placement new in memory from the engine allocator. A failed
// allocation gives null with no constructor run, and FinishElement passes that null on.
template <class T, class... Args>
T* NewReplayElement(Args&&... args) {
  void* block = KIV::IAllocator::Instance()->Allocate(sizeof(T), "", 0, "", KIV::kAllocObject);
  return block != nullptr ? new (block) T(static_cast<Args&&>(args)...) : nullptr;
}

}  // namespace

// The parameter is never read; its type alone picks the overload for this enum.
// kControllerModeNone has no entry in the table, so StreamsEveryFrame needs its own text for it.
// The count given to s_enum must grow with kItems.
const KIV::Metadata::Enum* GetEnumMetadata(ControllerPropertiesMode) {
  static constexpr KIV::Metadata::XmlEnumItem kItems[] = {
      {"FullReplay", FullReplay}, {"RaceRewind", RaceRewind}, {"ReplayRewind", ReplayRewind},
      {"ForwardInterpolation", ForwardInterpolation}};
  static const KIV::Metadata::Enum s_enum("Replay::ControllerPropertiesMode", kItems, 4);
  return &s_enum;
}

// ---- element properties -------------------------------------------------------------------------

ReplayElementProperties::~ReplayElementProperties() { MemDelete(RecordableObject); }

ReplayElement* ReplayElementProperties::CreateElement(CAbsRace*, bool) { return nullptr; }

// Both tests come before Bind, so a refused record leaves its recordable unbound. The lower bound
// on MaxStateCount also guards the callers' casts to unsigned: -1 would turn into 4294967295
// states.
bool ReplayElementProperties::PrepareElement(CAbsRace* race, const char* kind) {
  if (RecordableObject == nullptr) {
    SettingsLog().Error("%s: a %s record without RecordableObject builds no element", __func__, kind);
    return false;
  }
  if (MaxStateCount < 1) {
    SettingsLog().Error("%s: a %s record needs a MaxStateCount of at least 1 (%d)", __func__, kind,
                        static_cast<int>(MaxStateCount));
    return false;
  }
  RecordableObject->Bind(race);
  return true;
}

// A null element passes through, so a failed allocation reaches the caller of CreateElement as
// null. UseForHighlight is not handed to the element here.
ReplayElement* ReplayElementProperties::FinishElement(ReplayElement* element) const {
  if (element == nullptr) return nullptr;
  element->SetOverwritable(Overwritable);
  element->SetKeepInMemory(KeepInMemory);
  return element;
}

ReplayElement* ConstantFrameRateElementProperties::CreateElement(CAbsRace* race, bool createBuffer) {
  if (FrameInterval < 1) {
    SettingsLog().Error("%s: a FrameInterval of at least 1 is needed (%d)", __func__, static_cast<int>(FrameInterval));
    return nullptr;
  }
  if (!PrepareElement(race, "constant frame rate")) return nullptr;
  return FinishElement(ConstantFrameRateElement::Create(RecordableObject, static_cast<KIV::uint32>(MaxStateCount),
                                                        createBuffer, static_cast<KIV::uint32>(FrameInterval)));
}

// Runs before the base destructor, which then deletes the recordable. Inside this class the plain
// name RecordingPolicy means the member, which hides the class; the class is written
// Replay::RecordingPolicy.
VariableFrameRateElementProperties::~VariableFrameRateElementProperties() {
  MemDelete(RecordingPolicy);
  MemDelete(ExtractionPolicy);
}

ReplayElement* VariableFrameRateElementProperties::CreateElement(CAbsRace* race, bool createBuffer) {
  // RecordingPolicy is dereferenced below without another test, so it must be present;
  // ExtractionPolicy may be null but, if given, must be whole. Neither is bound until both have
  // passed.
  if (!IsPolicyComplete(RecordingPolicy) || !IsOptionalPolicyUsable(ExtractionPolicy)) {
    SettingsLog().Error("%s: a variable frame rate record needs a complete RecordingPolicy", __func__);
    return nullptr;
  }
  if (!PrepareElement(race, "variable frame rate")) return nullptr;
  RecordingPolicy->Bind(race);
  if (ExtractionPolicy != nullptr) ExtractionPolicy->Bind(race);
  return FinishElement(NewReplayElement<VariableFrameRateElement>(
      RecordableObject, static_cast<KIV::uint32>(MaxStateCount), createBuffer, RecordingPolicy, ExtractionPolicy));
}

RunLengthReplayElementProperties::~RunLengthReplayElementProperties() {
  MemDelete(ForceRecording);
}

// A null ForceRecording is a normal case: it passes the test, is not bound and reaches the element
// as null. A composed one with a gap refuses the record.
ReplayElement* RunLengthReplayElementProperties::CreateElement(CAbsRace* race, bool createBuffer) {
  if (!IsOptionalPolicyUsable(ForceRecording)) {
    SettingsLog().Error("%s: the run-length record's ForceRecording is incomplete", __func__);
    return nullptr;
  }
  if (!PrepareElement(race, "run-length")) return nullptr;
  if (ForceRecording != nullptr) ForceRecording->Bind(race);
  return FinishElement(NewReplayElement<RunLengthReplayElement>(
      RecordableObject, static_cast<KIV::uint32>(MaxStateCount), createBuffer, ForceRecording));
}

HighlightReplayElementProperties::~HighlightReplayElementProperties() {
  MemDelete(RecordingPolicy);
  MemDelete(ExtractionPolicy);
}

// Takes the same steps as the variable frame rate kind, with HystoryBufferSize tested first
// because it too is cast to unsigned for the constructor. A failed test returns before anything is
// bound.
ReplayElement* HighlightReplayElementProperties::CreateElement(CAbsRace* race, bool createBuffer) {
  if (HystoryBufferSize < 1) {
    SettingsLog().Error("%s: a HystoryBufferSize of at least 1 is needed (%d)", __func__,
                        static_cast<int>(HystoryBufferSize));
    return nullptr;
  }
  if (!IsPolicyComplete(RecordingPolicy) || !IsOptionalPolicyUsable(ExtractionPolicy)) {
    SettingsLog().Error("%s: a highlight record needs a complete RecordingPolicy", __func__);
    return nullptr;
  }
  if (!PrepareElement(race, "highlight")) return nullptr;
  RecordingPolicy->Bind(race);
  if (ExtractionPolicy != nullptr) ExtractionPolicy->Bind(race);
  return FinishElement(NewReplayElement<HighlightReplayElement>(
      RecordableObject, static_cast<KIV::uint32>(MaxStateCount), createBuffer,
      static_cast<KIV::uint32>(HystoryBufferSize), RecordingPolicy, ExtractionPolicy));
}

// ---- controller properties and settings ---------------------------------------------------------

ReplayControllerProperties::~ReplayControllerProperties() {
  // The loop type needs Replay:: because the member array of the same name hides the class. The
  // virtual destructor makes each deletion reach the right kind, so its policies go along with the
  // recordable.
  for (Replay::ReplayElementProperties* properties : ReplayElementProperties) {
    MemDelete(properties);
  }
  ReplayElementProperties.Free();
}

ReplaySettings::~ReplaySettings() {
  // Deleting a controller record deletes its element records in turn, so this loop takes down the
  // whole tree.
  for (Replay::ReplayControllerProperties* properties : ReplayControllerProperties) {
    MemDelete(properties);
  }
  ReplayControllerProperties.Free();
}

const ReplayControllerProperties* ReplaySettings::GetControllerProperties(ControllerPropertiesMode mode) const {
  // Without this test a search for kControllerModeNone would match records that name no Mode or
  // that the load refused.
  if (mode == kControllerModeNone) return nullptr;
  // The first match in array order wins, so a second record of the same Mode is reached only if
  // the first one lost its Mode on load.
  for (const Replay::ReplayControllerProperties* properties : ReplayControllerProperties) {
    if (properties != nullptr && properties->Mode == mode) return properties;
  }
  return nullptr;
}

// The settings come from the XML reader, so they are destroyed by the instancer of the metadata
// that reader was given. Pointers from GetControllerProperties are invalid afterwards.
void DeleteReplaySettings(ReplaySettings* settings) {
  if (settings != nullptr) ReplaySettings::GetMetadata()->GetInstancer()->Destroy(settings);
}

// ---- identifiers and reflection -----------------------------------------------------------------

#define ZEPH_REPLAY_PROPERTIES_ID(Class)                            \
  const KIV::uint64& Class::GetStaticClassID() {                    \
    static const KIV::uint64 s_id = CObjectId::ValueOfName(#Class); \
    return s_id;                                                    \
  }
// The id is derived from the bare class name, without Replay::, so renaming a class changes its
// id. It is computed on the first call, and the returned reference stays valid until static
// objects are destroyed. StreamsEveryFrame compares these ids to tell the kinds apart.
ZEPH_REPLAY_PROPERTIES_ID(ReplayElementProperties)
ZEPH_REPLAY_PROPERTIES_ID(ConstantFrameRateElementProperties)
ZEPH_REPLAY_PROPERTIES_ID(VariableFrameRateElementProperties)
ZEPH_REPLAY_PROPERTIES_ID(RunLengthReplayElementProperties)
ZEPH_REPLAY_PROPERTIES_ID(HighlightReplayElementProperties)
#undef ZEPH_REPLAY_PROPERTIES_ID

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

KIV::Metadata::Class* ReplayElementProperties::GetMetadata() {
  using P = ReplayElementProperties;
  // The 6 matches the number of properties added in the lambda and has to change with them. An
  // entry ties a name to a member's offset and size, so a member whose type changes needs its
  // entry changed too.
  return DescribeClass<P, 6>(
      {"Replay::ReplayElementProperties", nullptr, GetStaticClassID(), "ClassID"}, [](ClassProperties& p) {
        // ClassID has no field: it is read through the virtual GetClassID, so a derived record
        // reports its own kind.
        p.AddGetter<GUInt64, P>("ClassID", &P::GetClassID);
        // The owned flag goes with the destructor, which deletes the recordable; the two have to
        // agree.
        p.Add<Recordable*>("RecordableObject", offsetof(P, RecordableObject), sizeof(void*))
            .SetFlag(KIV::Metadata::kPropertyOwned, true);
        p.Add<GInt>("MaxStateCount", offsetof(P, MaxStateCount), sizeof(GInt));
        p.Add<GBool>("UseForHighlight", offsetof(P, UseForHighlight), sizeof(GBool));
        p.Add<GBool>("Overwritable", offsetof(P, Overwritable), sizeof(GBool));
        p.Add<GBool>("KeepInMemory", offsetof(P, KeepInMemory), sizeof(GBool));
      });
}

KIV::Metadata::Class* ConstantFrameRateElementProperties::GetMetadata() {
  using P = ConstantFrameRateElementProperties;
  // The shared properties come from the base metadata passed here, so the 1 counts only the
  // property this kind adds.
  return DescribeClass<P, 1>({"Replay::ConstantFrameRateElementProperties", ReplayElementProperties::GetMetadata(),
                              GetStaticClassID(), "ClassID"},
                             [](ClassProperties& p) { p.Add<GInt>("FrameInterval", offsetof(P, FrameInterval), sizeof(GInt)); });
}

KIV::Metadata::Class* VariableFrameRateElementProperties::GetMetadata() {
  using P = VariableFrameRateElementProperties;
  return DescribeClass<P, 2>({"Replay::VariableFrameRateElementProperties", ReplayElementProperties::GetMetadata(),
                              GetStaticClassID(), "ClassID"},
                             [](ClassProperties& p) {
                               p.Add<Replay::RecordingPolicy*>("RecordingPolicy", offsetof(P, RecordingPolicy), sizeof(void*))
                                   .SetFlag(KIV::Metadata::kPropertyOwned, true);
                               p.Add<Replay::RecordingPolicy*>("ExtractionPolicy", offsetof(P, ExtractionPolicy), sizeof(void*))
                                   .SetFlag(KIV::Metadata::kPropertyOwned, true);
                             });
}

KIV::Metadata::Class* RunLengthReplayElementProperties::GetMetadata() {
  using P = RunLengthReplayElementProperties;
  return DescribeClass<P, 1>({"Replay::RunLengthReplayElementProperties", ReplayElementProperties::GetMetadata(),
                              GetStaticClassID(), "ClassID"},
                             [](ClassProperties& p) {
                               p.Add<Replay::RecordingPolicy*>("ForceRecording", offsetof(P, ForceRecording), sizeof(void*))
                                   .SetFlag(KIV::Metadata::kPropertyOwned, true);
                             });
}

KIV::Metadata::Class* HighlightReplayElementProperties::GetMetadata() {
  using P = HighlightReplayElementProperties;
  return DescribeClass<P, 3>({"Replay::HighlightReplayElementProperties", ReplayElementProperties::GetMetadata(),
                              GetStaticClassID(), "ClassID"},
                             [](ClassProperties& p) {
                               // The spelling is part of the file format: a settings file has to
                               // use the same letters for the value to land in this member.
                               p.Add<GInt>("HystoryBufferSize", offsetof(P, HystoryBufferSize), sizeof(GInt));
                               p.Add<Replay::RecordingPolicy*>("RecordingPolicy", offsetof(P, RecordingPolicy), sizeof(void*))
                                   .SetFlag(KIV::Metadata::kPropertyOwned, true);
                               p.Add<Replay::RecordingPolicy*>("ExtractionPolicy", offsetof(P, ExtractionPolicy), sizeof(void*))
                                   .SetFlag(KIV::Metadata::kPropertyOwned, true);
                             });
}

KIV::Metadata::Class* ReplayControllerProperties::GetMetadata() {
  using P = ReplayControllerProperties;
  return DescribeClass<P, 8>({"Replay::ReplayControllerProperties"}, [](ClassProperties& p) {
    p.Add<GInt>("FrameRate", offsetof(P, FrameRate), sizeof(GInt));
    p.Add<GInt>("MaxReplayElements", offsetof(P, MaxReplayElements), sizeof(GInt));
    p.Add<GInt>("KeyFrameInterval", offsetof(P, KeyFrameInterval), sizeof(GInt));
    p.Add<GInt>("MaxSlotCount", offsetof(P, MaxSlotCount), sizeof(GInt));
    // The size is that of the whole array object, not of one entry. The entries are pointers to
    // the base class, so records of different kinds can share one list.
    p.AddArray<Replay::ReplayElementProperties*>("ReplayElementProperties", offsetof(P, ReplayElementProperties),
                                                 sizeof(P::ReplayElementProperties))
        .SetFlag(KIV::Metadata::kPropertyOwned, true);
    p.Add<GBool>("LogEnabled", offsetof(P, LogEnabled), sizeof(GBool));
    p.Add<GInt>("ReplayElementMaxLength", offsetof(P, ReplayElementMaxLength), sizeof(GInt));
    // A record without a Mode in the file keeps the member's initial kControllerModeNone, which
    // the load reports and the lookup passes over.
    p.Add<ControllerPropertiesMode>("Mode", offsetof(P, Mode), sizeof(ControllerPropertiesMode));
  });
}

KIV::Metadata::Class* ReplaySettings::GetMetadata() {
  using S = ReplaySettings;
  return DescribeClass<S, 8>({"ReplaySettings"}, [](ClassProperties& p) {
    p.AddArray<Replay::ReplayControllerProperties*>("ReplayControllerProperties", offsetof(S, ReplayControllerProperties),
                                                    sizeof(S::ReplayControllerProperties))
        .SetFlag(KIV::Metadata::kPropertyOwned, true);
    p.Add<GString>("VersionString", offsetof(S, VersionString), sizeof(GString));
    p.Add<GString>("GameName", offsetof(S, GameName), sizeof(GString));
    p.Add<GString>("MagicString", offsetof(S, MagicString), sizeof(GString));
    p.Add<GString>("StopRecordingCondition", offsetof(S, StopRecordingCondition), sizeof(GString));
    p.Add<GReal>("WaitAfterReplayEnd", offsetof(S, WaitAfterReplayEnd), sizeof(GReal));
    p.Add<GBool>("UseHDD", offsetof(S, UseHDD), sizeof(GBool));
    p.Add<GInt>("StreamFileSize", offsetof(S, StreamFileSize), sizeof(GInt));
  });
}

#pragma GCC diagnostic pop

// Initialising these globals runs the GetMetadata functions at start-up, with no settings load
// needed first. Their order does not matter for the base class, because a derived GetMetadata asks
// for the base metadata itself.
KIV::Metadata::Class* g_pReplayElementPropertiesMetadata =
    ReplayElementProperties::GetMetadata();
KIV::Metadata::Class* g_pRunLengthReplayElementPropertiesMetadata =
    RunLengthReplayElementProperties::GetMetadata();
KIV::Metadata::Class* g_pVariableFrameRateElementPropertiesMetadata =
    VariableFrameRateElementProperties::GetMetadata();
KIV::Metadata::Class* g_pHighlightReplayElementPropertiesMetadata =
    HighlightReplayElementProperties::GetMetadata();
KIV::Metadata::Class* g_pConstantFrameRateElementPropertiesMetadata =
    ConstantFrameRateElementProperties::GetMetadata();
KIV::Metadata::Class* g_pReplayControllerPropertiesMetadata =
    ReplayControllerProperties::GetMetadata();
KIV::Metadata::Class* g_pReplaySettingsMetadata = ReplaySettings::GetMetadata();

}  // namespace Replay

namespace Replay {

// One pass finds the smallest reach and the largest need; they are compared after the loop because
// a later element can still lower the reach. For example, a blending element with 10 states at
// interval 6 reaches 54 frames and needs 5. Beside a variable-rate element of 4 states, which
// reaches 3, the controller is refused; with 6 states there the reach is 5 and it passes.
bool StreamsEveryFrame(const ReplayControllerProperties& controller, const char* fileName) {
  static const KIV::LogContext log("/LIBS/replayRec");
  if (controller.FrameRate <= 0) return true;  // no windows: the controller makes no stream file
  const KIV::Metadata::XmlEnumItem* mode = GetEnumMetadata(controller.Mode)->FindByValue(controller.Mode);
  const char* file = fileName != nullptr ? fileName : "(replay settings)";
  const char* modeName = mode != nullptr ? mode->name : "(no Mode)";
  // The reading follows the file, so the buffer that fills first bounds how far ahead every element
  // is read: a full buffer of n states reaches (n - 1) x FrameInterval frames past the frame played
  // (n - 1 for the other kinds, one state a frame at most).
  KIV::int64 reach = -1;
  int shortest = -1;
  KIV::int64 need = 0;
  int needing = -1;
  for (int i = 0; i < controller.ReplayElementProperties.Count(); ++i) {
    const ReplayElementProperties* element = controller.ReplayElementProperties[i];
    // Elements kept in memory take no part in the stream, and a count below 1 builds no element,
    // since PrepareElement refuses it.
    if (element == nullptr || element->KeepInMemory || element->MaxStateCount < 1) continue;
    const char* kind = "ReplayElementProperties";
    KIV::int64 interval = 1;
    const bool constant = element->GetClassID() == ConstantFrameRateElementProperties::GetStaticClassID();
    // Equal class ids make the static_cast valid. An interval below 1 counts as 1 here, which
    // keeps the reach from going negative; CreateElement refuses such a record.
    if (constant) {
      const auto* c = static_cast<const ConstantFrameRateElementProperties*>(element);
      interval = c->FrameInterval > 0 ? c->FrameInterval : 1;
      kind = "ConstantFrameRateElementProperties";
    } else if (element->GetClassID() == VariableFrameRateElementProperties::GetStaticClassID()) {
      kind = "VariableFrameRateElementProperties";
    } else if (element->GetClassID() == RunLengthReplayElementProperties::GetStaticClassID()) {
      kind = "RunLengthReplayElementProperties";
    } else if (element->GetClassID() == HighlightReplayElementProperties::GetStaticClassID()) {
      kind = "HighlightReplayElementProperties";
    }
    // Reading ahead frees a state once the state after it has begun to play; a constant-rate
    // element knows where that is from its interval, the other kinds only from a second stored
    // state, so their buffers must hold two.
    if (!constant && element->MaxStateCount < 2) {
      log.Error("%s: the %s element %d of the %s controller holds %d state(s): streamed, it needs 2 or more to "
                "read ahead; the controller record is refused",
                file, kind, i, modeName, static_cast<int>(element->MaxStateCount));
      return false;
    }
    // interval is 64-bit, so the product of two large 32-bit values does not overflow.
    const KIV::int64 elementReach = (element->MaxStateCount - 1) * interval;
    if (reach < 0 || elementReach < reach) {
      reach = elementReach;
      shortest = i;
    }
    // A blending constant-rate element needs the sample after the frame: up to FrameInterval - 1 ahead.
    if (constant && element->RecordableObject != nullptr && element->RecordableObject->GetInterpolate() &&
        interval - 1 > need) {
      need = interval - 1;
      needing = i;
    }
  }
  // An element that sets needing has already been counted in reach, so reach is not -1 here.
  // Equality passes: samples 6 frames apart need 5 frames ahead, and a reach of 5 is enough.
  if (needing >= 0 && need > reach) {
    log.Error("%s: the element %d of the %s controller blends samples %lld frames apart, but element %d reads "
              "only %lld frames ahead: streamed, frames between samples would show none; the controller record is "
              "refused",
              file, needing, modeName, static_cast<long long>(need + 1), shortest, static_cast<long long>(reach));
    return false;
  }
  return true;
}

}  // namespace Replay

Replay::ReplaySettings* LoadReplaySettingsRecord(const char* fileName, void*) {
  static const KIV::LogContext log("/LIBS/replayRec");
  if (fileName == nullptr) return nullptr;
  XmlMetadataReader reader;
  auto* settings = static_cast<Replay::ReplaySettings*>(
      reader.ReadFile(fileName, nullptr, Replay::ReplaySettings::GetMetadata()));
  if (settings == nullptr) {
    log.Error("%s: the replay settings \"%s\" could not be read", __func__, fileName);
    return nullptr;
  }
  for (Replay::ReplayControllerProperties* properties : settings->ReplayControllerProperties) {
    // Tested before the refusal below, so a record whose Mode is cleared there is not also
    // reported as naming none. The load goes on after the message.
    if (properties != nullptr && properties->Mode == Replay::kControllerModeNone) {
      log.Error("%s: a controller record of \"%s\" names no Mode and is never used", __func__, fileName);
    }
    // The full replay is the one streamed to the disk.
    if (properties != nullptr && settings->UseHDD && properties->Mode == Replay::FullReplay &&
        !Replay::StreamsEveryFrame(*properties, fileName)) {
      // The refused record stays in the array and is still deleted with the settings; only the
      // lookup by Mode no longer finds it.
      properties->Mode = Replay::kControllerModeNone;
    }
  }
  return settings;
}
