#pragma once
// What a scene calls before it draws a view: the buffered levels of detail and hidden flags of that
// view reach the graphic objects (BufferControllersManager::ApplyLodView / ApplyHiddenView). Both
// answer the half of the tables that was read.
namespace GCLib {
int ApplyLodView(int view);
int ApplyHiddenView(int view);
}  // namespace GCLib
