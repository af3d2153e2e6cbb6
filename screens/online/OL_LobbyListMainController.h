#pragma once
// OL_LobbyListMainController: the root of the search results page. It searches on entry, moves the
// focus between the list of found matches and the page's menu, tells the search results header
// which result to show, asks for the password of a private match and joins the chosen one.
#include <string>

#include "screens/online/OL_BaseController.h"

class OL_LobbyListMainController : public OL_BaseController {
 public:
  static const ClassID& StaticClassId();  // "OL_LobbyListMainController", parent OL_BaseController
  static constexpr KIV::int32 kSearchParameter = 30;
  static constexpr KIV::int32 kAnyGameMode = 100;
  static constexpr KIV::uint32 kGameVersion = 0x1000001;
  static constexpr KIV::uint32 kSprintSeasonLevel = 4;
  static constexpr KIV::int32 kQuickRaceCode = 101;
  static constexpr KIV::int32 kChampionshipCode = 102;
  static constexpr int kPasswordLength = 128;
  static constexpr const char* kHeaderController = "OL_SearchResultsHeaderController";

  explicit OL_LobbyListMainController(const ViewControllerCreationArgs& args);
  ~OL_LobbyListMainController() override;

  const ClassID& GetClassID() const override { return StaticClassId(); }
  void OnEnter() override;
  void OnAction(const ActionName& name, const KIV::GVariant& argument) override;

  bool IsListViewActive() const { return m_bListViewActive != 0; }
  bool HasData() const { return m_bHasData != 0; }
  int GetSelectedIndex() const { return m_iSelectedIndex; }
  bool IsPasswordAsked() const { return m_bPasswordAsked != 0; }
  bool IsPasswordGiven() const { return m_bPasswordGiven != 0; }
  std::u16string GetPassword() const { return std::u16string(m_Password); }

 private:
  void ActivateMenuView();
  void ActivateListView();
  void Raise(const char* action, int argument);
  void ShowInHeader(int index);
  void Join();
  void TakePassword(const char* text);

  KIV::uint8 m_bListViewActive = 1;
  KIV::int32 m_iSelectedIndex = 0;
  KIV::uint8 m_bHasData = 0;
  KIV::uint8 m_bPasswordGiven = 0;
  char16_t m_Password[kPasswordLength] = {};
  KIV::uint8 m_bPasswordAsked = 0;
  KIV::int32 m_iPendingJoinIndex = -1;
};
