#pragma once
// The interfaces of the career engine's modules. The career's macro controller owns the modules;
// modules, states and screens find one another through it by the class identifier of the interface
// (FindModuleOf<ICareerSeasonInfoModule>(handler)). Every interface derives IModule and its
// identifier has IModule's as parent; operations are declared in the order callers rely on. Missing
// data or a missing module gives the neutral answer each operation names (the null identifier, -1,
// 0, false, the largest position).
#include "gamedata/events/EventContainer.h"
#include "gamelib/race/ParticipantId.h"
#include "genericlib/CObjectId.h"
#include "genericlib/ClassID.h"
#include "genericlib/modules/IModule.h"
#include "kiv/core/GrowableArray.h"
#include "kiv/core/Types.h"

namespace GameData {
class CareerSeasonEventInfo;
class EventResult;
struct CareerMailsData;
}  // namespace GameData
namespace TextLib {
class TextEntry;
}

// The season and the player's career, read and changed for everybody else: the running event, the
// team, the reputation, the history of the season's events, and the results of the season (the live
// ones of the player's running weekend first).
class ICareerSeasonInfoModule : public IModule {
 public:
  static const ClassID s_ClassID;  // "ICareerSeasonInfoModule", parent "IModule"
  const ClassID& GetClassID() const override { return s_ClassID; }

  virtual CObjectId GetSeasonId() = 0;
  virtual CObjectId GetCurrentEventWeekendId() = 0;
  virtual KIV::int32 GetCurrentEventIndex() = 0;
  virtual bool IsEventInCategoryChampionship(const CObjectId& categoryId, KIV::int32 eventIndex) = 0;
  virtual bool IsSeasonEnded() = 0;
  virtual bool IsEventEnded(const CObjectId& weekendId) = 0;
  virtual CObjectId GetCurrentTeamId() = 0;
  virtual void SetCurrentTeam(const CObjectId& teamId) = 0;
  virtual KIV::uint32 GetTeamPointsObjective() = 0;
  virtual CObjectId GetActualSpecialOpponentId() = 0;
  virtual void SetActualSpecialOpponentId(const CObjectId& riderId) = 0;
  virtual KIV::uint32 GetCompletedSeasonCount() = 0;
  virtual CObjectId GetCurrentCategoryId() = 0;
  virtual KIV::uint32 GetCategoryChangesCountInCurrentSeason() = 0;
  virtual KIV::uint32 GetReputation() = 0;
  virtual void SetReputation(KIV::uint32 value) = 0;
  virtual KIV::uint32 GetAverageWeekendPosition() = 0;
  virtual KIV::uint32 GetAverageEventPoints() = 0;
  // The history entry of the event that starts; false when none was added.
  virtual bool AddCurrentEventInfo() = 0;
  // The event's results into its history entry; with the flag, the result against the special
  // opponent is counted for his team.
  virtual void CompleteCurrentEventInfo(bool countSpecialOpponent) = 0;
  virtual GameData::CareerSeasonEventInfo* FindEventInfo(const CObjectId& weekendId) = 0;
  // The caller prepares out; the module fills it (untouched when nothing is found). Event index -1:
  // the running event (weekend) or the current standings (championship).
  virtual void GetSessionResult(const CObjectId& categoryId, const ClassID& sessionId, GameData::EventResult& out) = 0;
  virtual void GetWeekendResult(const CObjectId& categoryId, GameData::EventResult& out, KIV::int32 eventIndex) = 0;
  virtual void GetChampionshipResult(const CObjectId& categoryId, GameData::EventResult& out,
                                     KIV::int32 eventIndex) = 0;
  virtual GameData::EventContainer::EventParticipants* GetChampionshipParticipants(const CObjectId& categoryId) = 0;
  virtual bool GetCurrentTransferWindow(CObjectId& windowId) = 0;
  virtual bool IsTransferWindowEvent(KIV::int32 eventIndex) = 0;
};

// Questions about the running season, computed on demand from the season module and the
// participants module. Positions and indices are 0-based; an event argument is an index of the
// season's event list (-1: the current event); a session is the class of its race container.
class ICareerDynamicQueriesModule : public IModule {
 public:
  static const ClassID s_ClassID;  // "ICareerDynamicQueriesModule", parent "IModule"
  const ClassID& GetClassID() const override { return s_ClassID; }

  virtual bool IsDebutSeason() = 0;
  virtual bool IsLastSeasonEvent() = 0;
  virtual KIV::int32 GetLastEndedEventIndex() = 0;
  virtual KIV::int32 GetLastEndedEventIndexWithResults() = 0;
  virtual KIV::int32 FindEndedEventIndex(KIV::int32 eventIndex) = 0;
  virtual KIV::uint32 GetRemainingEventCount(KIV::int32 eventIndex) = 0;
  virtual const ClassID& GetRaceContainerId(int raceIndex) = 0;
  virtual KIV::uint32 GetChampionshipPointsAt(const CObjectId& categoryId, int index, KIV::int32 eventIndex) = 0;
  virtual KIV::uint32 GetWeekendPointsAt(const CObjectId& categoryId, int index, KIV::int32 eventIndex) = 0;
  virtual CObjectId GetChampionshipRiderAt(const CObjectId& categoryId, int index, KIV::int32 eventIndex) = 0;
  virtual CObjectId GetWeekendRiderAt(const CObjectId& categoryId, int index, KIV::int32 eventIndex) = 0;
  virtual CObjectId GetSessionRiderAt(const CObjectId& categoryId, int index, const ClassID& sessionId) = 0;
  virtual KIV::int32 GetChampionshipPosition(const ParticipantId& participant, const CObjectId& categoryId,
                                             KIV::int32 eventIndex) = 0;
  virtual KIV::int32 GetWeekendPosition(const ParticipantId& participant, const CObjectId& categoryId,
                                        KIV::int32 eventIndex) = 0;
  virtual KIV::int32 GetSessionPosition(const ParticipantId& participant, const CObjectId& categoryId,
                                        const ClassID& sessionId) = 0;
  virtual float GetSessionTimeAt(const CObjectId& categoryId, int index, const ClassID& sessionId) = 0;
  virtual bool FindWeekendItemOfRider(const CObjectId& categoryId, const CObjectId& riderId, KIV::int32 eventIndex) = 0;
  virtual bool IsRiderRetiredInSession(const CObjectId& categoryId, const CObjectId& riderId,
                                       const ClassID& sessionId) = 0;
  virtual bool FindChampionshipPositionOfRider(KIV::uint32& position, const CObjectId& riderId,
                                               const CObjectId& categoryId, KIV::int32 eventIndex) = 0;
  virtual bool FindWeekendPositionOfRider(KIV::uint32& position, const CObjectId& riderId, const CObjectId& categoryId,
                                          KIV::int32 eventIndex) = 0;
  virtual bool FindSessionPositionOfRider(KIV::uint32& position, const CObjectId& riderId, const CObjectId& categoryId,
                                          const ClassID& sessionId) = 0;
  virtual bool IsChampionshipDecided(const CObjectId& categoryId, KIV::int32 eventIndex) = 0;
  // The points the participant needs at the coming event to be sure of the title.
  virtual bool CanStillWinChampionship(const ParticipantId& participant, const CObjectId& categoryId,
                                       KIV::uint32& points, KIV::int32 eventIndex) = 0;
  virtual bool CanRiderStillWinChampionship(const CObjectId& riderId, const CObjectId& categoryId, KIV::uint32& points,
                                            KIV::int32 eventIndex) = 0;
  virtual bool CanStillWinChampionshipNow(const ParticipantId& participant, const CObjectId& categoryId,
                                          KIV::uint32& points) = 0;
  virtual bool CanRiderStillWinChampionshipNow(const CObjectId& riderId, const CObjectId& categoryId,
                                               KIV::uint32& points) = 0;
  virtual bool IsSpecialOpponent(const ParticipantId& participant) = 0;
  virtual CObjectId GetSpecialOpponentOfEvent(KIV::int32 eventIndex) = 0;
  virtual CObjectId GetSpecialOpponentTeamOfEvent(KIV::int32 eventIndex) = 0;
  virtual CObjectId GetCategoryOfEvent(KIV::int32 eventIndex) = 0;
  virtual CObjectId GetTeamOfEvent(KIV::int32 eventIndex) = 0;
};

// How the career teams see the player: their interest in him, the offers of a transfer window and
// whether his team lets him go, the special opponent of each event and the teams' records against
// him. Team operations answer 0 or do nothing for a team the career keeps no state of.
class ICareerTeamsModule : public IModule {
 public:
  static const ClassID s_ClassID;  // "ICareerTeamsModule", parent "IModule"
  const ClassID& GetClassID() const override { return s_ClassID; }

  virtual KIV::uint32 GetVictoriesAgainstSpecialOpp(const CObjectId& teamId) = 0;
  virtual KIV::uint32 GetDefeatsAgainstSpecialOpp(const CObjectId& teamId) = 0;
  // Victories less defeats.
  virtual KIV::int32 GetSpecialOppBalance(const CObjectId& teamId) = 0;
  virtual void AddVictoryAgainstSpecialOpp(const CObjectId& teamId) = 0;
  virtual void AddDefeatAgainstSpecialOpp(const CObjectId& teamId) = 0;
  // Each team's best final place in the standings of the season that ends.
  virtual void StorePrevSeasonBestPositions() = 0;
  // 0-based; 31 in the debut season or without data.
  virtual KIV::uint32 GetPrevSeasonBestPilotFinalPos(const CObjectId& teamId) = 0;
  // The offers and the firing decision of the window, kept until the next call.
  virtual void GenerateOffers(const CObjectId& transferWindowId) = 0;
  virtual bool IsFiredByCurrentTeam() = 0;
  virtual const KIV::CGrowableArray<CObjectId>& GetOffers() = 0;
  // The null identifier when the team has no interest level for the player.
  virtual CObjectId GetTeamInterestLevel(const CObjectId& teamId) = 0;
  // The null identifier when none can be chosen.
  virtual CObjectId ChooseSpecialOpponent() = 0;
};

// The reputation an event of the player's category earns: computed once the event's results are
// final, read by the rewards page and the voice-over, then applied.
class ICareerRewardsModule : public IModule {
 public:
  static const ClassID s_ClassID;  // "ICareerRewardsModule", parent "IModule"
  const ClassID& GetClassID() const override { return s_ClassID; }

  virtual void ComputeRewards() = 0;
  // Adds the total to the reputation, within the career's bounds; applying twice adds it twice.
  virtual void ApplyRewards() = 0;
  virtual bool IsChampionshipRewarded() = 0;
  virtual bool HasBeatenSpecialOpponent() = 0;
  virtual bool IsTeamObjectiveAchieved() = 0;
  virtual KIV::int32 GetChampionshipReward() = 0;
  virtual KIV::int32 GetPositionReward() = 0;
  virtual KIV::int32 GetSpecialOpponentReward() = 0;
  virtual KIV::int32 GetTeamReward() = 0;
  virtual KIV::int32 GetTotalReward() = 0;
  virtual KIV::uint32 GetReputationBefore() = 0;
  virtual KIV::uint32 GetReputationAfter() = 0;
};

// Where the career resumes after a load: the checkpoint name that the flow's checkpoint states write
// into the career record and that is saved with it.
class ICareerSaveModule : public IModule {
 public:
  static const ClassID s_ClassID;  // "ICareerSaveModule", parent "IModule"
  const ClassID& GetClassID() const override { return s_ClassID; }

  // The record's zero-terminated name itself; null while unbound.
  virtual const char* GetCheckpointName() = 0;
  // At most the record's size less one characters are kept; nothing while unbound.
  virtual void SetCheckpointName(const char* name) = 0;
};

namespace TextLib {
class TextEntry;
}

// The feeds of the career's social network page: written after each weekend from the career news,
// each posted by a rider of the championship or by a fan. Indexes start at the first feed; one at or
// past the feed count gives nothing.
class ICareerSocialNetworkModule : public IModule {
 public:
  static const ClassID s_ClassID;  // "ICareerSocialNetworkModule", parent "IModule"
  const ClassID& GetClassID() const override { return s_ClassID; }

  // Kept in its place in the table; does nothing.
  virtual void Reserved() = 0;
  // The feeds cleared, then the week's feeds made anew.
  virtual void GenerateFeeds() = 0;
  virtual void SetNotification(bool value) = 0;
  virtual bool HasNotification() = 0;
  // The feed's news text for the current event; out is left as it is when there is none.
  virtual void GetFeedText(TextLib::TextEntry& out, KIV::uint32 index) = 0;
  virtual void GetFeedPosterName(TextLib::TextEntry& out, KIV::uint32 index) = 0;
  // Null when the feed or its poster has no picture.
  virtual const char* GetFeedPosterPicture(KIV::uint32 index) = 0;
  virtual KIV::uint32 GetFeedCount() = 0;
};

// The magazine shown after each weekend: four news texts, the cover picture, and a photo the player
// took for it.
class ICareerMagazineModule : public IModule {
 public:
  static const ClassID s_ClassID;  // "ICareerMagazineModule", parent "IModule"
  const ClassID& GetClassID() const override { return s_ClassID; }

  virtual void SaveSeed() = 0;
  virtual void RestoreSeed() = 0;
  virtual void GenerateMagazine() = 0;
  virtual void GetNewsOneMainText(TextLib::TextEntry& out) = 0;
  virtual void GetNewsOneSubText(TextLib::TextEntry& out) = 0;
  virtual void GetNewsTwoText(TextLib::TextEntry& out) = 0;
  virtual void GetNewsThreeText(TextLib::TextEntry& out) = 0;
  // Never null.
  virtual const char* GetCoverImage() = 0;
  // The photo's bytes; null when none was captured.
  virtual KIV::uint8* TakeCustomPhoto() = 0;
  virtual bool ClearCustomPhoto() = 0;
  // 0 without a photo.
  virtual KIV::uint32 CreateCustomPhotoTexture() = 0;
  virtual bool CaptureCustomPhoto() = 0;
};

// The laptop's mail box. A mail index counts from the newest mail (0); an index at or past the count
// addresses nothing.
class ICareerMailsModule : public IModule {
 public:
  static const ClassID s_ClassID;  // "ICareerMailsModule", parent "IModule"
  const ClassID& GetClassID() const override { return s_ClassID; }

  virtual void SetData(GameData::CareerMailsData* data) = 0;
  virtual void SaveSeed() = 0;
  virtual void RestoreSeed() = 0;
  virtual void GenerateMails() = 0;
  virtual KIV::uint32 GetMailCount() = 0;
  virtual void ClearMails() = 0;
  virtual void GetMailTitle(KIV::uint32 index, TextLib::TextEntry& out) = 0;
  virtual void GetMailContent(KIV::uint32 index, TextLib::TextEntry& out) = 0;
  // Item 0 of the sender's list is his name, item 1 his surname.
  virtual void GetSenderText(KIV::uint32 index, TextLib::TextEntry& out, KIV::uint32 item) = 0;
  virtual void GetSenderTeamName(KIV::uint32 index, TextLib::TextEntry& out) = 0;
  // Null when the sender has none.
  virtual const char* GetSenderPicture(KIV::uint32 index) = 0;
  virtual const char* GetSenderTeamLogo(KIV::uint32 index) = 0;
  virtual void SetNotification(bool value) = 0;
  virtual bool HasNotification() = 0;
  virtual bool IsMailRead(KIV::uint32 index) = 0;
  virtual void MarkMailRead(KIV::uint32 index) = 0;
};
