#pragma once
// One career as it is saved: the player's choices and race options for the next session, every
// participant of the career categories, the current season, the player's career, the career teams,
// the content seeds, the checkpoint the flow resumes at, and a safe buffer that carries values the
// reflected members do not hold (first wins, mails read, the player choice's grid) through a save.
// Published as "Career.Data", its text-news facts as "Career.TextNews".
#include "career/CareerDataProxy.h"
#include "career/CareerMetadataOwner.h"
#include "career/CareerPlayerData.h"
#include "career/CareerSeason.h"
#include "career/CareerTeamsData.h"
#include "gamedata/options/ParticipantsList.h"
#include "gamedata/options/PlayerChoice.h"
#include "gamedata/options/RaceOptions.h"
#include "kiv/core/Functor.h"
#include "kiv/core/TString.h"

class IMyZEProfile;

namespace GameData {

class InRaceResults;
class MyZEProfileData;
class Options;
class RaceEvent;

extern const char* const kCareerDataEntry;      // "Career.Data"
extern const char* const kCareerTextNewsEntry;  // "Career.TextNews"

// A getter the career hands to its parts: a const member function of an owner, called with no argument.
template <class R, class C>
class CareerGetter : public KIV::GRetFunctor<R> {
 public:
  using Method = R (C::*)() const;
  void Bind(const C* owner, Method method) {
    m_owner = owner;
    m_method = method;
  }
  // Unbound: a default R.
  R Call() override { return m_owner != nullptr && m_method != nullptr ? (m_owner->*m_method)() : R{}; }

 private:
  const C* m_owner = nullptr;
  Method m_method = nullptr;
};

struct CareerFSMParameter {
  static KIV::Metadata::Class* GetMetadata();
  bool m_bGoToMagazine = false;
};

struct CareerSaveCheckpointData {
  static constexpr int kNameSize = 32;
  static KIV::Metadata::Class* GetMetadata();
  char m_szCheckpointName[kNameSize] = {};
};

struct CareerMagazineData {
  static constexpr int kContextCount = 9;
  static constexpr int kSlotCount = 9;
  static constexpr KIV::uint32 kPhotoSize = 530000;
  // The variants chosen for one sender of the magazine's context, by slot, and its cover picture.
  struct Context {
    struct Slot {
      CObjectId m_oSlotId;
      CObjectId m_oVariantId;
    };
    CObjectId m_oSenderId;
    Slot m_aSlots[kSlotCount];
    KIV::TString<char> m_sCoverPicture;
  };
  static KIV::Metadata::Class* GetMetadata();
  // Only the seed is saved: the rest is the magazine module's working state of this career.
  KIV::int32 m_iSeed = 0;
  KIV::int32 m_iSeedCopy = 0;
  Context m_aContexts[kContextCount];
  KIV::CGrowableArray<KIV::uint8> m_aPhoto;
};

struct CareerMailsData {
  static constexpr int kMailCount = 15;
  struct Mail {
    KIV::int32 m_iEventIndex = 0;
    CObjectId m_oTitleId;
    CObjectId m_oContentId;
    CObjectId m_oSenderId;
    bool m_bRead = false;
  };
  CareerMailsData() { m_aoMails.Resize(kMailCount); }
  static KIV::Metadata::Class* GetMetadata();
  KIV::int32 m_iSeed = 0;
  KIV::int32 m_iSeedCopy = 0;
  // Mails in use, stored oldest first.
  KIV::uint32 m_uiMailCount = 0;
  // Not reflected: the read flags travel in the career's safe buffer.
  KIV::CGrowableArray<Mail> m_aoMails;
};

struct CareerSocialNetworkData {
  static constexpr int kPostCount = 20;
  // Ids: the poster (a rider or a generic fan), then the news variant; the flag marks a fan.
  struct Post {
    CObjectId m_aoIds[2];
    bool m_bFlag = false;
  };
  CareerSocialNetworkData() { m_aoPosts.Resize(kPostCount); }
  static KIV::Metadata::Class* GetMetadata();
  KIV::int32 m_iSeed = 0;
  KIV::CGrowableArray<Post> m_aoPosts;
  // Not reflected: the feeds are made again after each weekend, only the seed is saved.
  KIV::uint32 m_uiPostCount = 0;
};

class CareerConfig {
 public:
  static constexpr int kSafeBufferSize = 10240;
  static constexpr int kMaxParticipants = 100;

  CareerConfig();
  CareerConfig(const CareerConfig&) = delete;
  CareerConfig& operator=(const CareerConfig&) = delete;
  ~CareerConfig();

  bool OnPreSave();
  void OnPostLoad();

  // With reset set, the player's career starts over (team, reputation).
  void StartCareer(bool reset);
  void RefreshProfileRider();
  // The player and every rider of the career rosters join the participants list (those it does not
  // hold yet): a new career's field, before the career starts.
  void AddCareerParticipants();
  // The riders of each career roster that the participants list holds join their category's
  // championship, the player his category's.
  void FillChampionshipParticipants();
  void MarkChampionshipLeader();
  // The leader mark, then the player's event (StartPlayerEvent's result).
  KIV::int32 StartPlayerSession();
  void PlayOtherCategories() { m_oCareerSeason.PlayOtherCategoriesEvent(); }
  // The forwards to the running weekend of the player's championship (nothing without one), and a new
  // in-race record of that championship handed back through out (nothing without container or out).
  void SkipToSession(CObjectId sessionId);
  void SkipAllSessions();
  void CreateInRaceResults(InRaceResults** out);
  void NewSeasonReset();
  // The next season on the season record of the completed seasons' count (the table's last record
  // once the career has outlived the table), the season and the player data linked again; false
  // when the table holds no season.
  bool PrepareNewSeason();
  void SetOptions(Options* options);
  void IncrementCompletedSeasonCount() { ++m_oCareerPlayerData.m_uiCompletedSeasonCount; }
  // The season's state unchanged unless it is in progress; else its next event.
  CareerSeason::EState AdvanceSeason();
  bool IsPlayerEventInChampionship() const;
  bool IsPlayerWeekendRunning() const;

  // The official-championship category of the player's team.
  CObjectId GetPlayerCategory() const;
  CObjectId GetActualSpecialOpponent() const { return m_oCareerPlayerData.GetActualSpecialOpponent(); }
  CObjectId GetCurrentEventWeekendId() const { return m_oCareerSeason.GetCurrentEventWeekendId(); }

  // The safe buffer's two halves, also for a buffer read from elsewhere.
  void WriteSafeBuffer(KIV::uint8* buffer, KIV::uint32 size) const;
  void ReadSafeBuffer(const KIV::uint8* buffer, KIV::uint32 size);

  // Told the rider each time the profile's rider is refreshed.
  void SetProfileModule(IMyZEProfile* profile) { m_pProfileModule = profile; }

  TextNews::CareerMetadataOwner& GetTextNews() { return m_oTextNews; }
  // What the text-news manager module is given to see the career's news tables.
  const TextNews::IDataProxy* GetTextNewsProxy() const { return &m_oTextNewsProxy; }

  static KIV::Metadata::Class* GetMetadata();

  PlayerChoice m_oPlayerChoices;
  Options* m_pOptions = nullptr;
  RaceOptions m_oRaceOptions;
  ParticipantsList m_oParticipantsList{kMaxParticipants};
  CareerSeason m_oCareerSeason;
  MyZEProfileData* m_pMyZEProfileData = nullptr;
  CareerPlayerData m_oCareerPlayerData;
  CareerTeamsData m_oCareerTeamsData;
  CareerSaveCheckpointData m_oCareerSaveCheckpointData;
  bool m_bStarted = false;
  CareerFSMParameter m_oFSMParameters;
  KIV::uint8 m_auiSafeBuffer[kSafeBufferSize] = {};
  CareerMagazineData m_oCareerMagazineData;
  CareerMailsData m_oCareerMailsData;
  CareerSocialNetworkData m_oCareerSocialNetworkData;

 private:
  void LinkParts();
  // After a load: the participants' riders and the running sessions' link to the participants list.
  void RestoreParticipantLinks();
  const CareerSeason::CareerChampionshipData* PlayerChampionship() const;

  TextNews::CareerMetadataOwner m_oTextNews;
  TextNews::CareerDataProxy m_oTextNewsProxy;
  // Where the season's session containers leave the session they start.
  RaceEvent* m_pSessionSlot = nullptr;
  CareerGetter<CObjectId, CareerConfig> m_PlayerCategoryGetter;
  CareerGetter<CObjectId, CareerConfig> m_SpecialOpponentGetter;
  CareerGetter<CObjectId, CareerConfig> m_CurrentWeekendGetter;
  // The profile module whose first id slot names the career's rider; none outside the program.
  IMyZEProfile* m_pProfileModule = nullptr;

 public:
  KIV::GFunctor1C<CareerConfig, CObjectId> m_SkipToSessionCallback;
  KIV::GFunctorC<CareerConfig> m_SkipAllSessionsCallback;
  KIV::GFunctor1C<CareerConfig, InRaceResults**> m_CreateInRaceResultsCallback;
};

}  // namespace GameData
