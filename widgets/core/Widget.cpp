/*
 * Connects setting names to widget setters by two routes. RegisterWidgetProperties enters functors
 * that call a setter directly when a page key is applied, while CreateProperty builds a property
 * object for a name's id and binds it to a setter, for use by name or through data binding. Most
 * names are offered by both routes and end in the same Prop method, so a change to such a setting
 * has to consider both. The keys SetUIProperty and AddDynamicProperty lead from the first route to
 * the second: they set or add property objects from text.
 */
#include "widgets/core/Widget.h"

#include <cstring>

#include "flow/properties/SetPropertyFunctor.h"
#include "widgets/behaviours/Behaviour.h"
#include "widgets/core/ChildWidgets.h"
#include "widgets/dataview/UIProperty.h"
#include "widgets/dataview/decorators/CreateDecorator.h"
#include "widgets/dataview/decorators/DataRequesterDecorator.h"

namespace Widgets {

namespace {

using DataView::IModelBinder;
using DataView::StringArray;
using DataView::UIInterfaceProperty;


// T is the property's value type and G the form in which the setter takes it, such as a vector and
// a const reference to it. Without a getter the property is bound for writing only. The new object
// is returned to the caller and not stored here.
template <class T, class G>
IModelBinder* MakeBound(Widget* widget, const char* name, void (Widget::*setter)(G), G (Widget::*getter)() = nullptr) {
  auto* property = new UIInterfaceProperty<T, G>(name);
  property->BindSetter(widget, setter);
  if (getter != nullptr) property->BindGetter(widget, getter);
  return property;
}

struct WidgetPropertyNames {
  CObjectId visible{"Visible"}, alpha{"Alpha"}, enabled{"Enabled"}, state{"State"},
      stateRecursively{"SetStateRecursively"}, skinFourColor{"SkinFourColor"}, color{"Color"}, scale{"Scale"},
      position{"Position"}, x{"X"}, y{"Y"}, rotation{"Rotation"}, layer{"LayerNumber"}, eventName{"EventName"},
      frameStatePrefix{"FrameStatePrefix"}, frameState{"FrameState"}, startOnStateChange{"StartOnStateChange"},
      stateAnimationStack{"StateAnimationStack"}, dataContext{"DataContext"}, name{"Name"},
      skinManager{"SkinManagerPointer"}, tint{"Tint"};
};
// The names are hashed once, on the first call, so that CreateProperty compares finished ids
// instead of text.
const WidgetPropertyNames& WidgetPropertyNameIds() {
  static const WidgetPropertyNames s_names;
  return s_names;
}

bool SameTypeNoCase(const char* a, const char* b) { return KIV::TString<char>(a).EqualsNoCase(b); }

// "{path}" somewhere in the text, with a decorator's name or operator around it.
bool FindBindingText(const KIV::TString<char>& text, int* open, int* close) {
  const char* s = text.c_str();
  // The first "{" counts, and the first "}" after it; a "}" that comes earlier is ignored. The two
  // positions are written only when both braces are found.
  const char* l = std::strchr(s, '{');
  const char* r = l != nullptr ? std::strchr(l, '}') : nullptr;
  if (l == nullptr || r == nullptr) return false;
  *open = static_cast<int>(l - s);
  *close = static_cast<int>(r - s);
  return true;
}

}  // namespace

const ClassID& WidgetClassId() {
  static const ClassID s_id("Widget", &FastWidgetClassId());
  return s_id;
}
const ClassID& Widget::StaticClassId() { return WidgetClassId(); }

// Returns a new property for a known id and null for an unknown one. The name passed to each
// property must be the text behind the id it is compared with, as the two are written separately.
// A new setting therefore needs a member in WidgetPropertyNames and a line here.
IModelBinder* Widget::CreateProperty(const CObjectId& id) {
  const WidgetPropertyNames& n = WidgetPropertyNameIds();
  using V2 = KIV::GVector2;
  using V4 = KIV::GVector4;
  if (id == n.visible) return MakeBound<bool, bool>(this, "Visible", &Widget::PropVisible);
  if (id == n.alpha) return MakeBound<unsigned char, unsigned char>(this, "Alpha", &Widget::PropAlpha);
  if (id == n.enabled) return MakeBound<bool, bool>(this, "Enabled", &Widget::PropEnabled);
  // State is the one property here that also gets a getter, so its value can be read back from the
  // widget.
  if (id == n.state) return MakeBound<const char*, const char*>(this, "State", &Widget::PropState, &Widget::PropGetState);
  if (id == n.stateRecursively) return MakeBound<const char*, const char*>(this, "SetStateRecursively", &Widget::PropStateRecursively);
  if (id == n.skinFourColor) {
    return MakeBound<StringArray<32>, const StringArray<32>&>(this, "SkinFourColor", &Widget::PropSkinFourColor);
  }
  if (id == n.color) return MakeBound<V4, const V4&>(this, "Color", &Widget::PropColor);
  if (id == n.scale) return MakeBound<V2, const V2&>(this, "Scale", &Widget::PropScale);
  if (id == n.position) {
    auto* property = new UIInterfaceProperty<V2, const V2&>("Position");
    property->BindSetter(this, &Widget::PropPosition);
    return property;
  }
  if (id == n.x) return MakeBound<float, float>(this, "X", &Widget::PropX);
  if (id == n.y) return MakeBound<float, float>(this, "Y", &Widget::PropY);
  if (id == n.rotation) return MakeBound<float, float>(this, "Rotation", &Widget::PropRotation);
  if (id == n.layer) return MakeBound<short, short>(this, "LayerNumber", &Widget::PropLayer);
  if (id == n.eventName) return MakeBound<const char*, const char*>(this, "EventName", &Widget::PropEventName);
  if (id == n.frameStatePrefix) return MakeBound<const char*, const char*>(this, "FrameStatePrefix", &Widget::PropFrameStatePrefix);
  if (id == n.frameState) return MakeBound<const char*, const char*>(this, "FrameState", &Widget::PropFrameState);
  if (id == n.startOnStateChange) return MakeBound<bool, bool>(this, "StartOnStateChange", &Widget::PropStartOnStateChange);
  if (id == n.stateAnimationStack) return MakeBound<bool, bool>(this, "StateAnimationStack", &Widget::PropStateAnimationStack);
  if (id == n.dataContext) return MakeBound<const char*, const char*>(this, "DataContext", &Widget::PropDataContext);
  if (id == n.name) return MakeBound<const char*, const char*>(this, "Name", &Widget::PropName);
  if (id == n.skinManager) return MakeBound<ISkinManager*, ISkinManager*>(this, "SkinManagerPointer", &Widget::PropSkinManager);
  if (id == n.tint) return MakeBound<const char*, const char*>(this, "Tint", &Widget::PropTint);
  return nullptr;
}

// Takes a path and a value, such as "Title.Alpha" and "128"; shorter lists are ignored. The split
// is at the last dot: the child "Title" owns the property "Alpha". Without a dot the property
// belongs to this widget.
void Widget::SetUIProperty(const StringArray<256>& entries) {
  if (entries.Count() < 2) return;
  const char* path = entries[0].c_str();
  const char* dot = std::strrchr(path, '.');
  // The property is created on first use on its owner, then set from the text.
  UIElement* owner = this;
  const char* name = path;
  if (dot != nullptr) {
    owner = FindChild(KIV::TString<char>(path, static_cast<int>(dot - path)).c_str(), false);
    name = dot + 1;
  }
  // Called for its effect, not its result: the property has to exist on its owner before the text
  // is set. The setter below still gets the full path, because it starts from this widget.
  if (owner != nullptr && owner->IsA(FastWidgetClassId())) static_cast<FastWidget*>(owner)->GetPropertyByName(name);
  SetPropertyFromText(this, path, entries[1].c_str());
}

// Takes a type, a name and optionally a value: "Int", "Count", "5" adds an int property and sets
// it from "5". Type names ignore case, and an unknown type or a list of fewer than two entries
// adds nothing.
void Widget::AddDynamicProperty(const StringArray<256>& entries) {
  if (entries.Count() < 2) return;
  const char* type = entries[0].c_str();
  const char* name = entries[1].c_str();
  DataView::UIGenericInterfaceProperty* property = nullptr;
  if (SameTypeNoCase(type, "GString") || SameTypeNoCase(type, "String")) {
    property = new DataView::UIComplexProperty<KIV::TString<char>>(name);
  } else if (SameTypeNoCase(type, "GInt") || SameTypeNoCase(type, "Int")) {
    property = new DataView::UIProperty<int>(name);
  } else if (SameTypeNoCase(type, "Real") || SameTypeNoCase(type, "GReal")) {
    property = new DataView::UIProperty<float>(name);
  } else if (SameTypeNoCase(type, "Bool") || SameTypeNoCase(type, "GBool")) {
    property = new DataView::UIProperty<bool>(name);
  } else {
    return;
  }
  // Kept before the value is looked at, so a property given without a value still stays with the
  // widget.
  KeepProperty(property);
  if (entries.Count() < 3) return;
  const KIV::TString<char> value(entries[2].c_str());
  int open = 0;
  int close = 0;
  // Text with a pair of braces is a binding; anything else is a literal that the property parses
  // for its own type.
  if (FindBindingText(value, &open, &close)) {
    // The decorator is made from the whole text and the brace positions, since its name or
    // operator stands outside the braces.
    property->SetDecorator(DataView::CreateDecorator(value, open, close, true));
    // Cuts out the path between the braces. For "f{a.b}" open is 1 and close is 5, so three
    // characters from index 2 are taken: "a.b".
    property->BindPath(KIV::TString<char>(value.c_str() + open + 1, close - open - 1).c_str());
  } else {
    property->SetFromString(value.c_str());
  }
}

void Widget::SetSkinFourColorList(const StringArray<32>& colors) {
  const char* texts[4] = {nullptr, nullptr, nullptr, nullptr};
  // Exactly four colours are accepted; with any other count the widget keeps what it had.
  if (colors.Count() != 4) return;
  // These pointers refer to the strings inside colors, so they are good only as long as that list
  // lives and is unchanged.
  for (int i = 0; i < 4; ++i) texts[i] = colors[i].c_str();
  SetSkinFourColor(texts, colors.Count());
}

// Passes the current matrix flag back in, so switching 3D on or off does not change whether the
// clip uses its own matrix.
void Widget::SetIs3D(bool on) { Set3DFlags(on, (GetFlags() & kUse3DMatrix) != 0); }

// Replaces the first three columns of one row and leaves the fourth as it was. The row must exist
// in the matrix. Setting a row also turns on 3D and the use of the matrix, whatever the flags were
// before.
void Widget::Set3DRow(int row, const KIV::GVector3& v) {
  KIV::GMatrix& matrix = Get3DMatrix();
  matrix.m[row][0] = v.x;
  matrix.m[row][1] = v.y;
  matrix.m[row][2] = v.z;
  // The clip reads the matrix by pointer; flags set again mark its placement for recomputation.
  Set3DFlags(true, true);
}

void Widget::SetRecursiveIs3D(bool on) {
  SetIs3D(on);
  for (const auto& entry : GetChildWidgets()) {
    // Child entries may be null or of a class below Widget's level, and the cast needs a Widget. A
    // skipped child's own children are not visited either.
    if (entry.value != nullptr && entry.value->IsA(WidgetClassId())) static_cast<Widget*>(entry.value)->SetRecursiveIs3D(on);
  }
}

namespace {
// T cannot be deduced from the setter's nested type, so each call names it. It decides which kind
// of functor is made for the key.
template <class T>
void Enter(CPropertiesRegister& r, const ClassID& classId, const char* name,
           typename GSetPropretyFunctor1<Widget, T>::Setter setter) {
  // A page key has no default value: "USE_DEFAULT" sets nothing.
  GSetPropretyFunctor1<Widget, T>* functor = NewSetFunctor<GSetPropretyFunctor1<Widget, T>>(setter);
  // No functor, no entry: the key is then left out of the register for this class.
  if (functor != nullptr) r.InsertProperty(classId.GetId(), name, functor, CPropertiesRegister::kNullValue);
}
}  // namespace

// The entries are stored under the id of the class passed in, not under a fixed one. X, Y,
// SetStateRecursively and SkinManagerPointer are absent here and can be reached only as properties
// from CreateProperty.
void RegisterWidgetProperties(CPropertiesRegister& r, const ClassID& c) {
  using V2 = KIV::GVector2;
  using V4 = KIV::GVector4;
  // Unlike most keys shared with CreateProperty, DataContext and SkinFourColor use a different
  // setter here than their property does.
  Enter<const char*>(r, c, "DataContext", &Widget::SetDataContextText);
  Enter<const char*>(r, c, "Name", &Widget::PropName);
  Enter<V4>(r, c, "SkinOneColor", &Widget::SetSkinOneColor);
  Enter<StringArray<32>>(r, c, "SkinFourColor", &Widget::SetSkinFourColorList);
  Enter<StringArray<256>>(r, c, "AddDynamicProperty", &Widget::AddDynamicProperty);
  Enter<StringArray<256>>(r, c, "SetUIProperty", &Widget::SetUIProperty);
  // Is3D affects this widget alone; RecursiveIs3D also goes down through its child widgets.
  Enter<bool>(r, c, "Is3D", &Widget::SetIs3D);
  Enter<bool>(r, c, "RecursiveIs3D", &Widget::SetRecursiveIs3D);
  Enter<V2>(r, c, "Position", &Widget::PropPosition);
  Enter<float>(r, c, "Rotation", &Widget::PropRotation);
  Enter<V2>(r, c, "Scale", &Widget::PropScale);
  Enter<bool>(r, c, "Visible", &Widget::PropVisible);
  Enter<unsigned char>(r, c, "Alpha", &Widget::PropAlpha);
  Enter<V4>(r, c, "Color", &Widget::PropColor);
  Enter<const char*>(r, c, "Tint", &Widget::PropTint);
  Enter<const char*>(r, c, "State", &Widget::PropState);
  Enter<bool>(r, c, "StateAnimationStack", &Widget::PropStateAnimationStack);
  Enter<const char*>(r, c, "EventName", &Widget::PropEventName);
  Enter<bool>(r, c, "StartOnStateChange", &Widget::PropStartOnStateChange);
  Enter<short>(r, c, "LayerNumber", &Widget::PropLayer);
  Enter<const char*>(r, c, "FrameState", &Widget::PropFrameState);
  Enter<const char*>(r, c, "FrameStatePrefix", &Widget::PropFrameStatePrefix);
  Enter<bool>(r, c, "Enabled", &Widget::PropEnabled);
  // The keys from here to the end have no counterpart in CreateProperty, so no bindable property
  // is made for them there.
  Enter<bool>(r, c, "SkinningEnabled", &Widget::SetSkinningEnabled);
  Enter<const char*>(r, c, "StatesAnimationEnable", &Widget::SetStatesAnimationEnable);
  Enter<bool>(r, c, "UseFrameStateTransition", &Widget::SetUseFrameStateTransition);
  Enter<CObjectId>(r, c, "DynamicCharacter", &Widget::SetDynamicCharacter);
  Enter<const char*>(r, c, "DynamicClone", &Widget::SetDynamicClone);
}

namespace {
// Start-up objects: the identifiers exist before the program runs.
[[maybe_unused]] const bool g_widgetIdsBuilt = (WidgetClassId(), true);
// Wherever widgets exist, plug-ins reach their child widgets and resolve "#" names.
[[maybe_unused]] const bool g_childWidgetAccessInstalled = (InstallChildWidgetAccess(), true);
}  // namespace

}  // namespace Widgets
