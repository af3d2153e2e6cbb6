/*
 * Makes the online menus' classes known to the two factories, and supplies the log and the name
 * filter for online pages. The registration functions split the work by kind: page controllers and
 * state behaviours go to the state-machine factory, views and race HUD behaviours to the page
 * factory. Each returns at once on a null factory and logs after a group of registrations, so the
 * log shows how far the set-up got. They have to run before a factory is asked to create one of
 * these classes. BoundOnlineName stands apart: its result depends on nothing but the name passed
 * in.
 */
#include "screens/online/OnlinePages.h"

#include "flow/factory/FSMFactory.h"
#include "kiv/core/LogContext.h"
#include "online/stats/OL_LeaderboardErrorContextStateBehaviour.h"
#include "online/stats/OL_StatsDownloadFromTUSBehaviour.h"
#include "screens/common/PageContract.h"
#include "screens/online/OL_BaseController.h"
#include "screens/online/OL_CreateMatchController.h"
#include "screens/online/OL_CreateMatchMainController.h"
#include "screens/online/OL_FriendsListController.h"
#include "screens/online/OL_FriendsListView.h"
#include "screens/online/OL_InviteDialogResponseMainController.h"
#include "screens/online/OL_LIVE_GamercardCtrlBehaviour.h"
#include "screens/online/OL_LeaderboardMainController.h"
#include "screens/online/OL_LoginMainController.h"
#include "screens/online/OL_SS_LeaderboardMainController.h"
#include "screens/online/OL_MainPageController.h"
#include "screens/online/OnlineOverlayController.h"
#include "screens/online/OL_SearchMatchController.h"
#include "screens/online/OL_SearchMatchMainController.h"
#include "screens/online/OL_SearchSessionMainController.h"
#include "screens/online/OL_SkipLobbyMainController.h"
#include "screens/online/OL_SkipMenuMainController.h"
#include "screens/online/OL_SkipStartingMainController.h"
#include "screens/online/OL_GoingToRaceMainController.h"
#include "screens/online/OL_PreRaceOptionsController.h"
#include "screens/online/OL_PreRaceSynchronizerController.h"
#include "screens/online/OL_StartingGridController.h"
#include "screens/online/OL_QualifyResultController.h"
#include "screens/online/OL_ChampRaceResultController.h"
#include "screens/online/OL_RaceRecapController.h"
#include "screens/online/OL_RaceResultsMainController.h"
#include "screens/online/OL_RiderSelectionRecapController.h"
#include "screens/online/OL_RaceResultController.h"
#include "screens/online/OL_CheckpointBehaviour.h"
#include "screens/online/OL_FlagsBehaviour.h"
#include "screens/online/OL_HideDisconnectedPlayerBehaviour.h"
#include "widgets/descriptors/ClassCreators.h"
#include "widgets/descriptors/PageFactory.h"
#include "screens/online/OL_LobbyBodyController.h"
#include "screens/online/OL_TrackVotingRandomController.h"
#include "screens/online/OL_TrackVotingSelectionController.h"
#include "screens/online/OL_LobbyHeaderController.h"
#include "screens/online/OL_LobbyInfoPopupController.h"
#include "screens/online/OL_LobbyListController.h"
#include "screens/online/OL_LobbyListMainController.h"
#include "screens/online/OL_LobbyLoadController.h"
#include "screens/online/OL_LobbyLoadMainController.h"
#include "screens/online/OL_LobbyMainController.h"
#include "screens/online/OL_LobbyMenuController.h"
#include "screens/online/OL_LobbyUnloadMainController.h"
#include "screens/online/OL_SearchResultsHeaderController.h"
#include "screens/online/OL_QuickJoinController.h"
#include "screens/online/OL_RacesMenuPageController.h"
#include "screens/online/OL_SprintSeasonLevelController.h"
#include "screens/online/OL_SprintSeasonLevelUpController.h"
#include "screens/online/OL_SprintSeasonLobbyMenuController.h"
#include "screens/online/OL_SprintSeasonMatchMainController.h"
#include "screens/online/OL_SprintSeasonMenuPageController.h"
#include "screens/online/OL_SprintSeasonRecapController.h"
#include "screens/online/PlayerInfoController.h"
#include "screens/online/OL_QuickMatchMainController.h"
#include "screens/online/OL_SpectatorBodyController.h"
#include "screens/online/OL_SpectatorHeaderController.h"
#include "screens/online/OL_SpectatorMainController.h"
#include "screens/online/OL_SpectatorMenuController.h"

const KIV::LogContext& OnlinePagesLog() {
  // A function-local static is built on the first call, so the log can be used from any file
  // without depending on the order in which globals are initialised.
  static const KIV::LogContext log("/UI/ONLINE");
  return log;
}

// Copies the name in one pass, counting characters and not UTF-16 units. The units 'A', 0x0007,
// 0xD83D, 0xDE00, 'B' come out as 'A', the pair, 'B': three characters in four units. A full name
// of 32 surrogate pairs is therefore 64 units long, which matters to a caller that copies the
// result into a fixed buffer. An empty name gives an empty result.
std::u16string BoundOnlineName(const std::u16string& name) {
  std::u16string shown;
  size_t characters = 0;
  // The limit applies to characters kept. Dropped ones do not count, so the loop may read well
  // past 32 units of the input before it stops.
  for (size_t i = 0; i < name.size() && characters < kMaxShownNameLength; ++i) {
    const char16_t c = name[i];
    // A zero ends the name even inside the string's length, so leftovers of a fixed-size buffer
    // behind the terminator are not shown.
    if (c == u'\0') break;
    // Drops tabs, line breaks and the other units below the space, and 0x7F, without using up a
    // character; the space itself, 0x20, is kept.
    if (c < 0x20 || c == 0x7F) continue;
    // UTF-16 writes a character above U+FFFF as a high half followed by a low half; either one
    // alone is not valid text.
    const bool high = c >= 0xD800 && c <= 0xDBFF;
    const bool low = c >= 0xDC00 && c <= 0xDFFF;
    // The bounds test comes before the look ahead, so a high half at the very end of the name is
    // treated as a lone one and nothing beyond the string is read.
    if (high && i + 1 < name.size() && name[i + 1] >= 0xDC00 && name[i + 1] <= 0xDFFF) {
      shown.push_back(c);
      // Advancing i here consumes the low half; otherwise the next turn would take it for a lone
      // one and add a replacement character after the pair.
      shown.push_back(name[++i]);
    } else {
      // Just the broken half is replaced and the unit after it is judged by itself: 0xD83D
      // followed by 'A' gives U+FFFD and then 'A'.
      shown.push_back(high || low ? u'\xFFFD' : c);
    }
    // Counted once for a whole pair, so the cut at the limit cannot fall between its halves.
    ++characters;
  }
  return shown;
}

// Registers one class per call. RegisterPage is a template over the class, so a new page needs its
// header included above, a call here and its name in the log text of its group. The groups matter
// for the log alone: the same factory receives them all.
void RegisterOnlinePageControllers(CFSMFactory* factory) {
  if (factory == nullptr) return;
  // The base class is registered as a page class in its own right, besides serving as the parent
  // of others such as OnlineOverlayController.
  Screens::RegisterPage<OL_BaseController>(factory);
  Screens::RegisterPage<OL_LobbyBodyController>(factory);
  Screens::RegisterPage<OL_TrackVotingSelectionController>(factory);
  Screens::RegisterPage<OL_TrackVotingRandomController>(factory);
  // The names in these messages are typed by hand and nothing ties them to the calls above, so
  // change both together or the log will misreport what was registered.
  OnlinePagesLog().Info(
      "online page controllers registered: OL_BaseController, OL_LobbyBodyController, "
      "OL_TrackVotingSelectionController, OL_TrackVotingRandomController");
  Screens::RegisterPage<OL_MainPageController>(factory);
  Screens::RegisterPage<OL_LoginMainController>(factory);
  Screens::RegisterPage<OL_SkipMenuMainController>(factory);
  Screens::RegisterPage<OL_SearchSessionMainController>(factory);
  Screens::RegisterPage<OL_SkipLobbyMainController>(factory);
  Screens::RegisterPage<OL_SkipStartingMainController>(factory);
  OnlinePagesLog().Info(
      "online page controllers registered: OL_MainPageController, OL_LoginMainController, OL_SkipMenuMainController, "
      "OL_SearchSessionMainController, OL_SkipLobbyMainController, OL_SkipStartingMainController");
  Screens::RegisterPage<OL_LobbyMainController>(factory);
  Screens::RegisterPage<OL_LobbyLoadMainController>(factory);
  Screens::RegisterPage<OL_LobbyLoadController>(factory);
  Screens::RegisterPage<OL_LobbyUnloadMainController>(factory);
  Screens::RegisterPage<OL_LobbyHeaderController>(factory);
  Screens::RegisterPage<OL_LobbyInfoPopupController>(factory);
  Screens::RegisterPage<OL_SearchResultsHeaderController>(factory);
  Screens::RegisterPage<OL_LobbyMenuController>(factory);
  Screens::RegisterPage<OL_LobbyListMainController>(factory);
  Screens::RegisterPage<OL_LobbyListController>(factory);
  OnlinePagesLog().Info(
      "online page controllers registered: OL_LobbyMainController, OL_LobbyLoadMainController, OL_LobbyLoadController, "
      "OL_LobbyUnloadMainController, OL_LobbyHeaderController, OL_LobbyInfoPopupController, "
      "OL_SearchResultsHeaderController, OL_LobbyMenuController, OL_LobbyListMainController, OL_LobbyListController");
  // No header named after this class is included above; its definition arrives through another of
  // the includes, so take care when trimming them.
  Screens::RegisterPage<OL_BaseMatchParamsController>(factory);
  Screens::RegisterPage<OL_CreateMatchController>(factory);
  Screens::RegisterPage<OL_SearchMatchController>(factory);
  Screens::RegisterPage<OL_CreateMatchMainController>(factory);
  Screens::RegisterPage<OL_SearchMatchMainController>(factory);
  OnlinePagesLog().Info(
      "online page controllers registered: OL_BaseMatchParamsController, OL_CreateMatchController, "
      "OL_SearchMatchController, OL_CreateMatchMainController, OL_SearchMatchMainController");
  Screens::RegisterPage<OL_FriendsListController>(factory);
  Screens::RegisterPage<OL_InviteDialogResponseMainController>(factory);
  Screens::RegisterPage<OnlineOverlayController>(factory);
  // Despite its name this one goes through the page controllers' route, and neither of the
  // behaviour functions below registers it.
  Screens::RegisterPage<OL_LIVE_GamercardCtrlBehaviour>(factory);
  OnlinePagesLog().Info(
      "online page controllers registered: OL_FriendsListController, OL_InviteDialogResponseMainController, "
      "OnlineOverlayController, OL_LIVE_GamercardCtrlBehaviour");
  Screens::RegisterPage<OL_StartingGridController>(factory);
  Screens::RegisterPage<OL_PreRaceSynchronizerController>(factory);
  Screens::RegisterPage<OL_GoingToRaceMainController>(factory);
  Screens::RegisterPage<OL_PreRaceOptionsController>(factory);
  OnlinePagesLog().Info(
      "online page controllers registered: OL_StartingGridController, OL_PreRaceSynchronizerController, "
      "OL_GoingToRaceMainController, OL_PreRaceOptionsController");
  Screens::RegisterPage<OL_LeaderboardMainController>(factory);
  Screens::RegisterPage<OL_SS_LeaderboardMainController>(factory);
  OnlinePagesLog().Info("online page controllers registered: OL_LeaderboardMainController, OL_SS_LeaderboardMainController");
  Screens::RegisterPage<OL_QuickMatchMainController>(factory);
  Screens::RegisterPage<OL_QuickJoinController>(factory);
  Screens::RegisterPage<OL_SpectatorMainController>(factory);
  Screens::RegisterPage<OL_SpectatorBodyController>(factory);
  Screens::RegisterPage<OL_SpectatorHeaderController>(factory);
  Screens::RegisterPage<OL_SpectatorMenuController>(factory);
  OnlinePagesLog().Info(
      "online page controllers registered: OL_QuickMatchMainController, OL_QuickJoinController, "
      "OL_SpectatorMainController, OL_SpectatorBodyController, OL_SpectatorHeaderController, "
      "OL_SpectatorMenuController");
  Screens::RegisterPage<OL_SprintSeasonMenuPageController>(factory);
  Screens::RegisterPage<OL_SprintSeasonLobbyMenuController>(factory);
  Screens::RegisterPage<OL_SprintSeasonLevelController>(factory);
  Screens::RegisterPage<OL_SprintSeasonLevelUpController>(factory);
  Screens::RegisterPage<OL_SprintSeasonRecapController>(factory);
  Screens::RegisterPage<OL_SprintSeasonMatchMainController>(factory);
  Screens::RegisterPage<OL_RacesMenuPageController>(factory);
  Screens::RegisterPage<PlayerInfoController>(factory);
  OnlinePagesLog().Info(
      "online page controllers registered: OL_SprintSeasonMenuPageController, OL_SprintSeasonLobbyMenuController, "
      "OL_SprintSeasonLevelController, OL_SprintSeasonLevelUpController, OL_SprintSeasonRecapController, "
      "OL_SprintSeasonMatchMainController, OL_RacesMenuPageController, PlayerInfoController");
  // The last group: its log line appears once every page controller has been passed to the
  // factory.
  Screens::RegisterPage<OL_RaceResultController>(factory);
  Screens::RegisterPage<OL_QualifyResultController>(factory);
  Screens::RegisterPage<OL_ChampRaceResultController>(factory);
  Screens::RegisterPage<OL_RaceRecapController>(factory);
  Screens::RegisterPage<OL_RiderSelectionRecapController>(factory);
  Screens::RegisterPage<OL_RaceResultsMainController>(factory);
  OnlinePagesLog().Info(
      "online page controllers registered: OL_RaceResultController, OL_QualifyResultController, "
      "OL_ChampRaceResultController, OL_RaceRecapController, OL_RiderSelectionRecapController, "
      "OL_RaceResultsMainController");
}

namespace {
// Does the three registrations a HUD class needs in one place, so that a creator is not added
// without its property keys. T must offer a static StaticClassId() and a static
// RegisterProperties() that accepts the factory's register.
template <class T>
void RegisterOnlineHudClass(Widgets::Descriptors::CPageFactory* pages) {
  // The creator and the property class are both tied to T's own class id, so the two entries
  // cannot drift apart.
  pages->RegisterPluginCreator(&Widgets::Descriptors::CreatePluginOf<T>, T::StaticClassId().GetId());
  // The class is announced before its keys are added; keep this order.
  pages->AddPropertyClass(T::StaticClassId());
  T::RegisterProperties(pages->GetPropertiesRegister());
}
}  // namespace

void RegisterOnlineViews(Widgets::Descriptors::CPageFactory* pages) {
  if (pages == nullptr) return;
  // The factory gets a pointer to a function made for this view type, filed under the numeric
  // class id; no view is created yet.
  pages->RegisterViewCreator(&Widgets::Descriptors::CreateViewOf<OL_FriendsListView>, OL_FriendsListView::StaticClassId().GetId());
  // Unlike the HUD helper above, this adds the property class without any RegisterProperties call
  // for the view.
  pages->AddPropertyClass(OL_FriendsListView::StaticClassId());
  OnlinePagesLog().Info("online page views registered: OL_FriendsListView");
}

void RegisterOnlineHudBehaviours(Widgets::Descriptors::CPageFactory* pages) {
  if (pages == nullptr) return;
  // A further HUD class takes one more call here and its name in the log text below.
  RegisterOnlineHudClass<Widgets::OL_FlagsBehaviour>(pages);
  RegisterOnlineHudClass<Widgets::OL_CheckpointBehaviour>(pages);
  OnlinePagesLog().Info("online race HUD behaviours registered: OL_FlagsBehaviour, OL_CheckpointBehaviour");
}

// Here each class brings its own static Create function instead of a creator template. The ids are
// read from static data members and not through a StaticClassId() call, so call this from ordinary
// start-up code, when those objects are sure to be initialised.
void RegisterOnlineStateBehaviours(CFSMFactory* factory) {
  if (factory == nullptr) return;
  factory->RegisterStateBehaviour(&OL_HideDisconnectedPlayerBehaviour::Create,
                                  OL_HideDisconnectedPlayerBehaviour::s_ClassID.GetId());
  factory->RegisterStateBehaviour(&OL_StatsDownloadFromTUSBehaviour::Create,
                                  OL_StatsDownloadFromTUSBehaviour::s_ClassID.GetId());
  factory->RegisterStateBehaviour(&OL_LeaderboardErrorContextStateBehaviour::Create,
                                  OL_LeaderboardErrorContextStateBehaviour::s_ClassID.GetId());
  OnlinePagesLog().Info(
      "online state behaviours registered: OL_HideDisconnectedPlayerBehaviour, OL_StatsDownloadFromTUSBehaviour, "
      "OL_LeaderboardErrorContextStateBehaviour");
}
