#pragma once
// OL_LobbyBodyController: the player list of the quick race's and the championship's lobby
// ("LobbyBodyDataView"): the rows, the player counts, the score column and its title, and the
// connection quality refreshed once a second.
#include "online/CountdownTimer.h"
#include "screens/online/OL_BaseLobbyBodyController.h"

class BaseLobbySorter;
class BaseScoreFiller;

class OL_LobbyBodyController : public OL_BaseLobbyBodyController {
 public:
  static const ClassID& StaticClassId();  // "OL_LobbyBodyController", parent OL_BaseLobbyBodyController
  static constexpr const char* kDataView = "LobbyBodyDataView";
  static constexpr KIV::uint64 kConnectionQualityMicroseconds = 1000000;

  explicit OL_LobbyBodyController(const ViewControllerCreationArgs& args);
  ~OL_LobbyBodyController() override;

  const ClassID& GetClassID() const override { return StaticClassId(); }
  void Update(float frameTime) override;
  void OnNotify(IObject* source, int code, int value) override;
  void OnNotifyPointer(IObject* source, int code, const void* value) override;

  const char* GetDataViewId() const override { return kDataView; }
  void SortPlayers() override;
  void RefreshPlayerList() override;
  void FillPlayerRow(Widgets::DataView::IModel* row, const GameData::Participant* participant, unsigned number) override;
  void CreateScoreFiller() override;
  void CreateSorter() override;
  virtual void FillScore(Widgets::DataView::IModel* row, const GameData::Participant* participant);
  virtual void GetLastColumnTitle(TextLib::TextEntry& title);

  void RefreshConnectionQuality();

  BaseScoreFiller* GetScoreFiller() const { return m_pScoreFiller; }
  BaseLobbySorter* GetSorter() const { return m_pSorter; }

 private:
  void DestroyStrategies();

  CountdownTimer m_ConnectionQualityTimer;
  BaseScoreFiller* m_pScoreFiller = nullptr;  // owned
  BaseLobbySorter* m_pSorter = nullptr;       // owned
};
