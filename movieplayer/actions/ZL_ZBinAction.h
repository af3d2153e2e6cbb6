#pragma once
// CZL_ZBinAction: the reader of action lists. A frame's DoAction list becomes actions on the pending
// list of the movie that shows the timeline being stepped, each bound to that timeline; a button's
// list becomes its chain of template actions (no target).
#include "movieplayer/parser/ZL_ZBinParser.h"

class CZL_ZAction;

class CZL_ZBinAction : public CZL_ZBinBaseParserObj {
 public:
  using CZL_ZBinBaseParserObj::CZL_ZBinBaseParserObj;
  bool ParseTag(const Kzf::TagView& tag) override;

  // Reads records up to and including the list's zero byte. With a chain every action is appended
  // to it, else to the pending list. A code that cannot be read past ends the list, with an error.
  void DoAction(Kzf::Reader& cursor, CZL_ZAction** chain);
  static void AddAction(CZL_ZAction* action, CZL_ZAction** chain);

 private:
  // One reader per code: a fresh action of its kind from the record.
  CZL_ZAction* ActionNextFrame(SpritePlayback* target);
  CZL_ZAction* ActionPrevFrame(SpritePlayback* target);
  CZL_ZAction* ActionPlay(SpritePlayback* target);
  CZL_ZAction* ActionStop(SpritePlayback* target);
  CZL_ZAction* ActionStopSounds(SpritePlayback* target);
  CZL_ZAction* ActionPop(SpritePlayback* target);
  CZL_ZAction* ActionGetVariable(SpritePlayback* target);
  CZL_ZAction* ActionGetMember(SpritePlayback* target);
  CZL_ZAction* ActionCallMethod(SpritePlayback* target);
  CZL_ZAction* ActionGoToFrame(SpritePlayback* target, const Kzf::ActionRecord& record);
  CZL_ZAction* ActionGetURL(SpritePlayback* target, const Kzf::ActionRecord& record);
  CZL_ZAction* ActionGoToLabel(SpritePlayback* target, const Kzf::ActionRecord& record);
  CZL_ZAction* ActionPush(SpritePlayback* target, const Kzf::ActionRecord& record);

  // The movie whose pending list and pools take the actions read now.
  CZL_ZFlashFile* ShowingFile() const;
};
