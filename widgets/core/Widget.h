#pragma once
// Widget: a FastWidget whose properties can also be created by name, for data bindings, behaviours
// and "SetUIProperty" entries, and that takes the descriptor properties of its class and the
// dynamic properties a descriptor adds.
#include "widgets/core/FastWidget.h"
#include "widgets/dataview/WrappedProperty.h"

class CPropertiesRegister;

namespace Widgets {

class Widget : public FastWidget {
 public:
  using FastWidget::FastWidget;

  static const ClassID& StaticClassId();
  const ClassID& GetClassID() const override { return StaticClassId(); }

  // "Visible", "Alpha", "Enabled", "State", ..., "Tint": the bound properties of every widget.
  DataView::IModelBinder* CreateProperty(const CObjectId& id) override;

  // ---- descriptor properties
  // At least two entries: the property (a name, or a child path and a name joined by '.') set from
  // the text of the second. Fewer: nothing.
  void SetUIProperty(const DataView::StringArray<256>& entries);
  // Type ("String", "Int", "Real", "Bool" and their "G" forms, any case), name, optional value or
  // binding ("{path}", with a decorator around it). Fewer than two entries or another type: nothing.
  void AddDynamicProperty(const DataView::StringArray<256>& entries);
  void SetSkinFourColorList(const DataView::StringArray<32>& colors);
  void SetRecursiveIs3D(bool on);
  void SetIs3D(bool on);
  // The widget's 3D placement: its position and its three axes (rows of its 3D matrix); setting one
  // places the widget in 3D by that matrix.
  void Set3DPosition(const KIV::GVector3& position) { Set3DRow(3, position); }
  void Set3DXAxis(const KIV::GVector3& axis) { Set3DRow(0, axis); }
  void Set3DYAxis(const KIV::GVector3& axis) { Set3DRow(1, axis); }
  void Set3DZAxis(const KIV::GVector3& axis) { Set3DRow(2, axis); }
  const KIV::GMatrix& GetCurrent3DMatrix() { return Get3DMatrix(); }
  void SetDataContextText(const char* path) { SetDataContextByPath(path); }

  // The adapters the bound properties call.
  void PropVisible(bool on) { SetVisible(on); }
  void PropAlpha(unsigned char alpha) { SetAlpha(alpha); }
  void PropEnabled(bool on) { SetEnabled(on); }
  void PropState(const char* name) { SetState(name); }
  const char* PropGetState() { return GetState(); }
  void PropStateRecursively(const char* name) { SetStateRecursively(name); }
  void PropColor(const KIV::GVector4& color) { SetColor(color); }
  void PropScale(const KIV::GVector2& scale) { SetScale(scale.x, scale.y); }
  void PropPosition(const KIV::GVector2& position) { SetPosition(position); }
  KIV::GVector2 PropGetPosition() { return GetPosition(); }
  void PropX(float x) { SetX(x); }
  void PropY(float y) { SetY(y); }
  void PropRotation(float degrees) { SetRotation(degrees); }
  void PropLayer(short layer) { SetLayer(layer); }
  void PropEventName(const char* name) { SetEventName(name); }
  void PropFrameStatePrefix(const char* prefix) { SetFrameStatePrefix(prefix); }
  void PropFrameState(const char* name) { SetFrameState(name); }
  void PropStartOnStateChange(bool on) { SetStartOnStateChange(on); }
  void PropStateAnimationStack(bool on) { SetStateAnimationStack(on); }
  void PropDataContext(const char* path) { SetDataContextByPath(path); }
  void PropName(const char* name) { Rename(name); }
  void PropSkinManager(ISkinManager* skin) { SetSkinManagerPointer(skin); }
  void PropTint(const char* text) { SetTint(text); }
  void PropSkinFourColor(const DataView::StringArray<32>& colors) { SetSkinFourColorList(colors); }

 private:
  void Set3DRow(int row, const KIV::GVector3& v);
};

// The descriptor properties every widget class takes, entered in the register for the class.
void RegisterWidgetProperties(CPropertiesRegister& propertiesRegister, const ClassID& classId);

}  // namespace Widgets
