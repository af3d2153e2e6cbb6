#pragma once
// OL_SkipMenuMainController: the fast path that searches for a private online quick race and joins
// the first one found (see OL_SkipJoinPageBase), for the game director's skip-menu flow and
// automated runs.
#include "screens/online/OL_SkipJoinPageBase.h"

class OL_SkipMenuMainController : public OL_SkipJoinPageBase {
 public:
  static const ClassID& StaticClassId();  // "OL_SkipMenuMainController", parent OL_BaseController

  using OL_SkipJoinPageBase::OL_SkipJoinPageBase;
  ~OL_SkipMenuMainController() override;

  const ClassID& GetClassID() const override { return StaticClassId(); }
  // A new search for private quick races from the online configuration's default search
  // description; nothing without a search manager.
  void OnEnter() override;
};
