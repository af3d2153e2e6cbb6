#pragma once
// What a dynamic navigation-bar view asks of the screen layers, which are built on top of the views:
// the first chance to take a clicked prompt's action (a layer may answer it itself).
//
// The layer side installs itself here; with nothing installed every action goes to the view's
// controller.
namespace Widgets {

class IDynamicNavBarActionSink {
 public:
  virtual ~IDynamicNavBarActionSink() = default;
  // True when a layer took the action.
  virtual bool ConsumeNavBarAction(const char* action) = 0;
};

IDynamicNavBarActionSink* GetDynamicNavBarActionSink();
void SetDynamicNavBarActionSink(IDynamicNavBarActionSink* sink);

}  // namespace Widgets
