#pragma once
// What the voice-over service remembers across sessions: how often each voice-over event was played
// and the situations its plug-ins read (menus, career, track preview, cut scenes). The main-menu
// configuration holds it and saves everything but the cut-scene record.
#include "genericlib/CObjectId.h"
#include "kiv/core/GrowableArray.h"
#include "kiv/core/Types.h"

namespace KIV::Metadata {
class Class;
}

namespace GameData {

struct VoiceOverItem {
  CObjectId Id;
  KIV::int32 Count = 0;

  static KIV::Metadata::Class* GetMetadata();
};

struct MainMenuVoiceOverData {
  bool PendingInvites = false;
  bool NewDLC = false;

  static KIV::Metadata::Class* GetMetadata();
};

struct CareerVoiceOverData {
  bool IsPostRaceMotorHome = false;
  bool IsSeasonLastEvent = false;

  static KIV::Metadata::Class* GetMetadata();
};

struct TrackPreviewVoiceOverData {
  CObjectId CurrentWeekendSessionId;
  CObjectId CurrentTrackId;

  static KIV::Metadata::Class* GetMetadata();
};

struct CutSceneVoiceOverData {
  KIV::int32 PlayerRacePosition = 0;
  bool TeamObjectiveReached = false;

  static KIV::Metadata::Class* GetMetadata();
};

class VoiceOverData {
 public:
  static constexpr int kItemCount = 70;

  // The first item of the id, or null.
  VoiceOverItem* FindItem(const CObjectId& id);
  // Every count for the null mode; otherwise the counts of the items whose database voice-over has
  // that mode.
  void ResetCounts(const CObjectId& mode);
  // 70 items, the first of them holding the database's voice-over ids in database order, all at 0.
  void ResetItems();
  // The four situation records back to their constructed values.
  void ClearSituations();

  static KIV::Metadata::Class* GetMetadata();

  KIV::CGrowableArray<VoiceOverItem> Items;
  MainMenuVoiceOverData m_MainMenuVoiceOverData;
  CareerVoiceOverData m_CareerVoiceOverData;
  TrackPreviewVoiceOverData m_TrackPreviewVoiceOverData;
  CutSceneVoiceOverData m_CutSceneVoiceOverData;  // not saved
};

}  // namespace GameData
