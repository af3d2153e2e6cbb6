#pragma once
// What the options reach of the menus' 2D world (not built yet): the 2D world side installs it; with
// nothing installed the gamma's 2D-world value is skipped.
class IOptionsWorldAccess {
 public:
  virtual ~IOptionsWorldAccess() = default;
  // The application object exists (nothing is applied before it).
  virtual bool HasApplication() = 0;
  // A float option to every object of the 2D world.
  virtual void ApplyWorldOption(float value) = 0;
};

void SetOptionsWorldAccess(IOptionsWorldAccess* access);
IOptionsWorldAccess* GetOptionsWorldAccess();
