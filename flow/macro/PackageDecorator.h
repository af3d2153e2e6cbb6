#pragma once
// IPackageDecorator: told when a macro controller has written its exit transition into a state's data
// package, so that the owner of the package can add what it keeps there itself (the skip menus of the
// automated runs hold their options records in the package they hand on).
class DynamicMetadataClass;

class IPackageDecorator {
 public:
  virtual ~IPackageDecorator() = default;
  // The controller has stored its exit transition into the package.
  virtual void DecoratePackage(DynamicMetadataClass* package) = 0;
};
