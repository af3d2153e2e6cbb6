#pragma once
// CZL_ZBinDisplayList: the reader of the display-list tags: ShowFrame ends a frame of the timeline
// being stepped, PlaceObject and PlaceObject2 place, move and replace objects at depths (under the
// sprite instance whose timeline it is, or at the root), RemoveObject and RemoveObject2 take them
// away again.
#include "movieplayer/display/ZL_ZPlacedObj.h"
#include "movieplayer/parser/ZL_ZBinParser.h"

class CZL_ZDisplayList;

class CZL_ZBinDisplayList : public CZL_ZBinBaseParserObj {
 public:
  using CZL_ZBinBaseParserObj::CZL_ZBinBaseParserObj;
  bool ParseTag(const Kzf::TagView& tag) override;

  // The child of the sprite instance at that depth, or the root object at that depth for the main
  // timeline; null when none.
  CZL_ZPlacedObj* FindAtDepth(SpritePlayback* timeline, KIV::uint16 depth) const;
  // A new sprite instance's timeline (only for characters with a sprite definition).
  static void CreateBookMark(CZL_ZPlacedObj* object);

  // The place options an instance name's prefixes ask for; options->name is what remains.
  static void ParsePlaceOptions(const char* name, ZPlaceOptions* options);
  // "MOV_3D" names: the slot (0 to 7) from the last two digits, or -1 (3D off).
  static int Parse3DSlot(const char* fullName);

 private:
  void ShowFrame(const Kzf::TagView& tag);
  void PlaceObject(const Kzf::TagView& tag);
  void PlaceObject2(const Kzf::TagView& tag);
  void RemoveObject(KIV::uint16 depth);
  // The display list and parent object that the current timeline places into.
  CZL_ZDisplayList* TargetList() const;
  CZL_ZPlacedObj* TargetParent() const;
  // A new object at the depth (null, with an error, when the tree would grow past its bounds).
  CZL_ZPlacedObj* NewObject(KIV::uint16 depth, CZL_ZCharacter* character);
  void FinishNewObject(CZL_ZPlacedObj* object);
};
