#pragma once
// DialogTemplate: the definition of one dialog as a dialog list gives it (and the first part of every
// request): texts, look, priority, focus, navigation, time restrictions and buttons.
#include "genericlib/CObjectId.h"
#include "genericlib/text/TextEntry.h"
#include "kiv/core/FixedArray.h"
#include "kiv/core/GrowableArray.h"
#include "kiv/core/TString.h"
#include "kiv/meta/GVariant.h"

struct DialogButton {
  TextLib::TextEntry label;
  CObjectId response;       // the answer the button gives
  KIV::GVariant value;      // sent with the answer: a string or empty
  KIV::TString<char> image;  // the button's icon
};

struct DialogTimeRestriction {
  KIV::uint64 deltaTime = 0;
  KIV::uint64 minDisplayTime = 0;
};

struct DialogTemplate {
  enum Priority : KIV::int32 { kPriorityLow = 1, kPriorityDefault = 2, kPriorityHigh = 3 };
  using FamilyName = KIV::TString<char, KIV::FixedArray<char, 64>>;

  TextLib::TextEntry title;
  TextLib::TextEntry subtitle;
  TextLib::TextEntry mainText;
  FamilyName family;
  KIV::int32 priority = kPriorityDefault;
  KIV::int32 defaultButton = 0;
  bool exclusiveNavigation = false;
  KIV::CGrowableArray<DialogTimeRestriction> timeRestrictions;
  KIV::CGrowableArray<DialogButton> buttons;

  // The depth at which the dialog movie is placed: low 0, default 1, anything else 19.
  static int DepthOfPriority(KIV::int32 priority) {
    return priority == kPriorityLow ? 0 : priority == kPriorityDefault ? 1 : 19;
  }
};
