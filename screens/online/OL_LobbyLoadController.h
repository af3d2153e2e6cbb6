#pragma once
// OL_LobbyLoadController: the loading page between a match's set-up pages and its lobby. It moves on
// into the lobby as soon as a session exists; when the player backs out or no match was found it
// waits for the match-maker to be idle and returns to the page the player entered the match from.
#include "flow/controllers/ViewController.h"
#include "genericlib/ClassID.h"
#include "genericlib/IObject.h"

class OL_LobbyLoadController : public ViewController, public IObject {
 public:
  static const ClassID& StaticClassId();  // "OL_LobbyLoadController", parent ViewController
  static constexpr int kNoteMatchSearch = 5;
  static constexpr int kMatchNotFound = 1;

  explicit OL_LobbyLoadController(const ViewControllerCreationArgs& args);
  ~OL_LobbyLoadController() override;

  const ClassID& GetClassID() const override { return StaticClassId(); }
  void Update(float frameTime) override;
  // "GO_BACK", "MATCH_NOT_FOUND".
  void OnAction(const ActionName& name, const KIV::GVariant& argument) override;
  void OnNotify(IObject* source, int code, int value) override;

  bool IsLeaving() const { return m_bLeaving != 0; }

 private:
  KIV::uint8 m_bLeaving = 0;
  KIV::uint8 m_bTransitionRaised = 0;
};
