#pragma once
// OL_LIVE_GamercardCtrlBehaviour: the gamercard control of the online pages. It keeps the name of the
// button that would show a player's gamercard; this platform has no gamercards, so showing, hiding
// and opening one do nothing.
#include "kiv/core/TString.h"
#include "screens/common/PageContract.h"

class OL_LIVE_GamercardCtrlBehaviour : public ViewController {
 public:
  static const ClassID& StaticClassId();  // "OL_LIVE_GamercardCtrlBehaviour", parent ViewController
  static constexpr const char* kDefaultButton = "PCBTN_extra2";

  explicit OL_LIVE_GamercardCtrlBehaviour(const ViewControllerCreationArgs& args) : ViewController(args) {}
  ~OL_LIVE_GamercardCtrlBehaviour() override;
  const ClassID& GetClassID() const override { return StaticClassId(); }

  // "GAMERCARD_SET_BTN_NAME" stores the argument's text (empty without one).
  void OnAction(const ActionName& name, const KIV::GVariant& argument) override;

  const KIV::TString<char>& GetButtonName() const { return m_ButtonName; }

 private:
  KIV::TString<char> m_ButtonName{kDefaultButton};
};
