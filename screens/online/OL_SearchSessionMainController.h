#pragma once
// OL_SearchSessionMainController: the fast path that creates a private online quick race at once
// (on any track) and goes on to the lobby. Like the search path it also joins a session that a
// search of the search manager finds (see OL_SkipJoinPageBase).
#include "screens/online/OL_SkipJoinPageBase.h"

class OL_SearchSessionMainController : public OL_SkipJoinPageBase {
 public:
  static const ClassID& StaticClassId();  // "OL_SearchSessionMainController", parent OL_BaseController

  using OL_SkipJoinPageBase::OL_SkipJoinPageBase;
  ~OL_SearchSessionMainController() override;

  const ClassID& GetClassID() const override { return StaticClassId(); }
  // The online configuration's default creation description becomes a private quick race on any
  // track, and the online manager creates its session (only with the game's online module);
  // "GOTO_FAKE_LOBBY" either way.
  void OnEnter() override;
};
