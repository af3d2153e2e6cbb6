#pragma once
// Interfaces declared by the base library and implemented elsewhere: the action controllers of the
// user interface's views and the content lists of installed content packages.
#include "genericlib/CObjectId.h"
#include "kiv/core/FixedArray.h"
#include "kiv/core/TString.h"

namespace KIV {
class GVariant;
}

// Receives named actions (the view controllers of the user interface implement it): the views send
// their displayed state, event notifications and button actions with the source view's id (the
// empty-name id for button and menu-bar actions).
class IActionController {
 public:
  using ActionName = KIV::TString<char, KIV::FixedArray<char, 32>>;

  virtual ~IActionController() = default;
  virtual bool OnAction(const ActionName& action, const KIV::GVariant& argument, const CObjectId& source) = 0;
  // An action a behaviour propagated.
  virtual void OnBehaviourAction(const ActionName& action, const KIV::GVariant& argument, const CObjectId& source) = 0;
  // Called first in every update of a view whose controller update is on.
  virtual void Update(float /*frameTime*/) {}
};

// A list that reads content by content package: the database tables, the unlockable managers, the
// sound manager, the menu preloader, the texture library sets, the graphic entity lists and the
// generic content manager.
class IDataContentList {
 public:
  virtual ~IDataContentList() = default;
  // Reads one file (by its full path) into the list under the package; with an element name, only the
  // root's first child of that name (ignoring ASCII case) is read. True when the file was read.
  virtual bool LoadPackage(const char* path, const CObjectId& package, const char* elementName) = 0;
  // The package goes away with everything it brought.
  virtual void RemovePackage(const CObjectId& package) = 0;
};
