#pragma once
// OL_BaseResultController: the base of the online result tables (race, qualifying). It finds the
// game's modules once, keeps the local player's network id from the session it enters with, and
// refills its rows whenever the race says the results moved ("Race/UpdateResults"). The rows go into
// "OL_ResultsDataView": a header and the array "Sources".
#include "gamedata/results/EventResult.h"
#include "gamelib/race/ParticipantId.h"
#include "genericlib/events/RegistryMethodHandler.h"
#include "kiv/core/Types.h"
#include "screens/common/PageContract.h"
#include "screens/online/OL_BaseController.h"

class IPlayerChoices;
class IRaceOptionsModule;
class IParticipantsModule;
class IInRaceResults;
namespace GameData {
class Participant;
}
namespace TextLib {
class TextEntry;
}
namespace Widgets::DataView {
class IModel;
}

class OL_BaseResultController : public OL_BaseController {
 public:
  static const ClassID& StaticClassId();  // "OL_BaseResultController", parent OL_BaseController
  static constexpr const char* kDataView = "OL_ResultsDataView";
  static constexpr int kMaxRows = 32;

  explicit OL_BaseResultController(const ViewControllerCreationArgs& args);
  ~OL_BaseResultController() override;

  const ClassID& GetClassID() const override { return StaticClassId(); }
  void OnEnter() override;

  virtual void FillPage() = 0;
  virtual void UpdateRows() = 0;
  virtual const char* GetDataViewId() const { return kDataView; }

  const ParticipantId& GetHighlighted() const { return m_Highlighted; }
  KIV::uint64 GetLocalGuid() const { return m_uLocalGuid; }

  // The row's shared columns: name, simulation level, number, colour, maker logo (and, with
  // withNation, the nation; with customLook, a custom rider's profile colour). False when
  // the row's rider is not known (only name and simulation level are written then).
  bool WriteRiderColumns(Widgets::DataView::IModel* item, const ParticipantId& participant, bool withNation,
                         bool customLook, bool withMaker);
  // A participant of the participants module who left the session.
  bool IsDisconnected(const ParticipantId& participant);
  bool IsLocalRow(const ParticipantId& participant);

  static void TimeText(TextLib::TextEntry& out, float seconds);
  static void GapText(TextLib::TextEntry& out, float seconds);
  static void KeyText(TextLib::TextEntry& out, const char* key, KIV::uint16 index);

 protected:
  void ReadLocalGuid();
  void OnUpdateResults() { UpdateRows(); }
  void OnListEvent(Widgets::ListEventParam& event);
  // The participants shown by the rows, in row order (the list's items).
  virtual const ParticipantId* RowParticipant(int row) const;

  IPlayerChoices* m_pChoices = nullptr;
  IRaceOptionsModule* m_pRaceOptions = nullptr;
  IParticipantsModule* m_pParticipants = nullptr;
  IInRaceResults* m_pResults = nullptr;
  GameData::EventResult m_Result;
  ParticipantId m_Highlighted = GetEmptyParticipant();
  KIV::uint64 m_uLocalGuid = 0;
  KIV::CGrowableArray<ParticipantId> m_Shown;

 private:
  RegistryMethodHandler<OL_BaseResultController, void> m_UpdateHandler;
  Screens::ListHandler<OL_BaseResultController> m_ListHandler;
};
