#pragma once
// OL_CreateMatchMainController: the match creation page. "PROCEED" writes the chosen options into the
// creation description; a private match first asks for a password ("CREATE_PWD"), then the match is
// created and the lobby of its mode entered ("GOTO_LOBBY_QR", "GOTO_LOBBY_CH"). A typed password is
// refused when it is empty, too long or not text ("EMPTY_PWD": the menu asks again).
#include <string>

#include "screens/online/OL_MatchParamsMainController.h"

class OL_CreateMatchMainController : public OL_MatchParamsMainController {
 public:
  static const ClassID& StaticClassId();  // "OL_CreateMatchMainController", parent OL_MatchParamsMainController
  static constexpr const char* kPageName = "OL_CreateMatch";
  static constexpr KIV::int32 kMaxPlayers = 12;

  explicit OL_CreateMatchMainController(const ViewControllerCreationArgs& args)
      : OL_MatchParamsMainController(args, kPageName) {}
  ~OL_CreateMatchMainController() override;
  const ClassID& GetClassID() const override { return StaticClassId(); }

  const std::u16string& GetPassword() const { return m_Password; }
  bool IsPasswordRequested() const { return m_bPasswordRequested != 0; }

 protected:
  bool HandlePageAction(const Screens::ActionWords& words) override;

 private:
  void CreateMatch();

  std::u16string m_Password;
  KIV::uint8 m_bPasswordRequested = 0;
};
