#pragma once
// The replay's configuration, read from "data\\ReplaySettings.xml" by the metadata XML reader:
// Replay::ReplaySettings holds the file-wide values and one Replay::ReplayControllerProperties record
// per controller mode; each of those lists the Replay::ReplayElementProperties records from which the
// controller's elements are built. The element properties own their recordable and policies, which the
// elements they build only point to.
#include "kiv/core/GrowableArray.h"
#include "kiv/core/TString.h"
#include "kiv/core/Types.h"

class CAbsRace;

namespace KIV {
namespace Metadata {
class Class;
class Enum;
}  // namespace Metadata
}  // namespace KIV

namespace Replay {

class Recordable;
class RecordingPolicy;
class ReplayElement;

enum ControllerPropertiesMode : KIV::int32 {
  // A record that names no Mode: never chosen.
  kControllerModeNone = -1,
  FullReplay = 0,
  RaceRewind = 1,
  ReplayRewind = 2,
  ForwardInterpolation = 3,
};
const KIV::Metadata::Enum* GetEnumMetadata(ControllerPropertiesMode);

class ReplayElementProperties {
 public:
  ReplayElementProperties() = default;
  ReplayElementProperties(const ReplayElementProperties&) = delete;
  ReplayElementProperties& operator=(const ReplayElementProperties&) = delete;

  virtual const KIV::uint64& GetClassID() const { return GetStaticClassID(); }
  // Deletes the recordable (the kinds also their policies).
  virtual ~ReplayElementProperties();
  // Binds the recordable and the kind's policies to the race and builds the element (engine
  // allocator); null, with an error, when the record cannot give one (no recordable, a count or
  // interval below 1, a required policy missing or incomplete). None in the base.
  virtual ReplayElement* CreateElement(CAbsRace* race, bool createBuffer);

  static const KIV::uint64& GetStaticClassID();
  static KIV::Metadata::Class* GetMetadata();

  Recordable* RecordableObject = nullptr;  // "RecordableObject", owned
  KIV::int32 MaxStateCount = 0;            // "MaxStateCount"
  bool UseForHighlight = false;            // "UseForHighlight"
  bool Overwritable = false;               // "Overwritable"
  bool KeepInMemory = false;               // "KeepInMemory"

 protected:
  // The shared first steps: the record can build an element and the recordable is bound.
  bool PrepareElement(CAbsRace* race, const char* kind);
  // The shared last step: the flags of the record.
  ReplayElement* FinishElement(ReplayElement* element) const;
};

class ConstantFrameRateElementProperties : public ReplayElementProperties {
 public:
  const KIV::uint64& GetClassID() const override { return GetStaticClassID(); }
  ReplayElement* CreateElement(CAbsRace* race, bool createBuffer) override;
  static const KIV::uint64& GetStaticClassID();
  static KIV::Metadata::Class* GetMetadata();

  KIV::int32 FrameInterval = 0;  // "FrameInterval"
};

class VariableFrameRateElementProperties : public ReplayElementProperties {
 public:
  ~VariableFrameRateElementProperties() override;
  const KIV::uint64& GetClassID() const override { return GetStaticClassID(); }
  ReplayElement* CreateElement(CAbsRace* race, bool createBuffer) override;
  static const KIV::uint64& GetStaticClassID();
  static KIV::Metadata::Class* GetMetadata();

  Replay::RecordingPolicy* RecordingPolicy = nullptr;   // "RecordingPolicy", owned, required
  Replay::RecordingPolicy* ExtractionPolicy = nullptr;  // "ExtractionPolicy", owned, optional
};

class RunLengthReplayElementProperties : public ReplayElementProperties {
 public:
  ~RunLengthReplayElementProperties() override;
  const KIV::uint64& GetClassID() const override { return GetStaticClassID(); }
  ReplayElement* CreateElement(CAbsRace* race, bool createBuffer) override;
  static const KIV::uint64& GetStaticClassID();
  static KIV::Metadata::Class* GetMetadata();

  Replay::RecordingPolicy* ForceRecording = nullptr;  // "ForceRecording", owned, optional
};

class HighlightReplayElementProperties : public ReplayElementProperties {
 public:
  HighlightReplayElementProperties() { UseForHighlight = true; }
  ~HighlightReplayElementProperties() override;
  const KIV::uint64& GetClassID() const override { return GetStaticClassID(); }
  ReplayElement* CreateElement(CAbsRace* race, bool createBuffer) override;
  static const KIV::uint64& GetStaticClassID();
  static KIV::Metadata::Class* GetMetadata();

  KIV::int32 HystoryBufferSize = 0;                     // "HystoryBufferSize"
  Replay::RecordingPolicy* RecordingPolicy = nullptr;   // "RecordingPolicy", owned, required
  Replay::RecordingPolicy* ExtractionPolicy = nullptr;  // "ExtractionPolicy", owned, optional
};

class ReplayControllerProperties {
 public:
  ReplayControllerProperties() = default;
  ReplayControllerProperties(const ReplayControllerProperties&) = delete;
  ReplayControllerProperties& operator=(const ReplayControllerProperties&) = delete;
  ~ReplayControllerProperties();

  static KIV::Metadata::Class* GetMetadata();

  KIV::int32 FrameRate = 0;
  KIV::int32 MaxReplayElements = 0;
  KIV::int32 KeyFrameInterval = 0;
  KIV::int32 MaxSlotCount = 0;
  KIV::CGrowableArray<Replay::ReplayElementProperties*> ReplayElementProperties;  // owned, in order
  bool LogEnabled = false;
  KIV::int32 ReplayElementMaxLength = 0;
  ControllerPropertiesMode Mode = kControllerModeNone;
};

class ReplaySettings {
 public:
  ReplaySettings() = default;
  ReplaySettings(const ReplaySettings&) = delete;
  ReplaySettings& operator=(const ReplaySettings&) = delete;
  ~ReplaySettings();

  // The first controller record of the mode, or null.
  const Replay::ReplayControllerProperties* GetControllerProperties(ControllerPropertiesMode mode) const;

  const char* GetVersionString() const { return VersionString.c_str(); }
  const char* GetGameName() const { return GameName.c_str(); }
  const char* GetMagicString() const { return MagicString.c_str(); }
  const char* GetStopRecordingCondition() const { return StopRecordingCondition.c_str(); }
  float GetWaitAfterReplayEnd() const { return WaitAfterReplayEnd; }
  bool GetUseHDD() const { return UseHDD; }
  KIV::int32 GetStreamFileSize() const { return StreamFileSize; }

  static KIV::Metadata::Class* GetMetadata();

  KIV::CGrowableArray<Replay::ReplayControllerProperties*> ReplayControllerProperties;  // owned
  KIV::TString<char> VersionString;
  KIV::TString<char> GameName;
  KIV::TString<char> MagicString;
  KIV::TString<char> StopRecordingCondition;
  float WaitAfterReplayEnd = 0.0f;
  bool UseHDD = false;
  KIV::int32 StreamFileSize = 0;
};

// Deletes a settings record of LoadReplaySettingsRecord (null is ignored).
void DeleteReplaySettings(ReplaySettings* settings);

}  // namespace Replay

// The settings of the XML file ("data\\ReplaySettings.xml"), or null with an error when it cannot be
// read; the caller owns the record (Replay::DeleteReplaySettings). Controller records that name no
// Mode are reported; they are never chosen.
Replay::ReplaySettings* LoadReplaySettingsRecord(const char* fileName, void* context = nullptr);

namespace Replay {
// Whether every streamed element of the controller (not kept in memory) can read ahead through the
// stream file: a buffer of a kind other than constant-rate holds 2 states or more, and every buffer
// reaches far enough ahead for the sample after the frame of each blending constant-rate element.
// False with an error naming the element and the file. A load of settings that use the
// disk ("UseHDD") refuses a full-replay controller record that does not (its Mode becomes none).
bool StreamsEveryFrame(const ReplayControllerProperties& controller, const char* fileName);
}  // namespace Replay
