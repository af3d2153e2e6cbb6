#pragma once
// PlayerInfoController: two players' online statistics side by side, the local player's and the one
// chosen in the lobby. A chosen player who is gone (or whose record never arrived) is shown as
// disconnected with empty values.
#include "flow/controllers/ViewController.h"
#include "genericlib/ClassID.h"
#include "genericlib/text/TextEntry.h"

namespace GameData {
class Participant;
}

namespace Widgets::DataView {
class IModel;
}

class PlayerInfoController : public ViewController {
 public:
  static const ClassID& StaticClassId();  // "PlayerInfoController", parent ViewController
  static constexpr int kRows = 13;
  static constexpr const char* kDataViewId = "OLPlayerInfoDV";
  static constexpr float kMilesPerKilometre = 0.6215040683746338f;

  explicit PlayerInfoController(const ViewControllerCreationArgs& args);
  ~PlayerInfoController() override;

  const ClassID& GetClassID() const override { return StaticClassId(); }
  void OnEnter() override;

  int GetNameCount() const { return m_iNameCount; }
  // The value texts of a row for the player (kRows of them; empty past the counted rows).
  static void FillValues(const GameData::Participant& participant, bool kilometres, TextLib::TextEntry (&values)[kRows]);

 private:
  void FillNames();
  void FillColumn(Widgets::DataView::IModel* view, int column, const GameData::Participant* participant, bool kilometres);

  TextLib::TextEntry m_Names[kRows];
  int m_iNameCount = 0;
};
