#pragma once
// Interfaces declared by the base library and implemented elsewhere: the action controllers of the
// user interface's views and the content lists of installed content packages.
#include "genericlib/CObjectId.h"
#include "kiv/core/FixedArray.h"
#include "kiv/core/TString.h"

namespace KIV {
class GVariant;
}

// Receives named actions (the view controllers of the user interface implement it).
class IActionController {
 public:
  using ActionName = KIV::TString<char, KIV::FixedArray<char, 32>>;

  virtual ~IActionController() = default;
  virtual bool ProcessAction(const ActionName& action, const KIV::GVariant& argument, const CObjectId& source) = 0;
  virtual void SendBehaviourAction(const ActionName& action, const KIV::GVariant& argument,
                                   const CObjectId& source) = 0;
  virtual void Update(float /*frameTime*/) {}
};

// The record of a content package as the content lists receive it: every package record of the
// content system begins with the package's identifier.
struct ContentPackage {
  CObjectId m_Id;
};

class IDataContentList {
 public:
  virtual ~IDataContentList() = default;
  // A file of the package, by its full path.
  virtual void AddContentFile(const char* path, const ContentPackage* package) = 0;
  // The package goes away with all its files.
  virtual void RemoveContentPackage(const ContentPackage* package) = 0;
};
