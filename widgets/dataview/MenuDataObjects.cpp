/*
 * Builds the data records behind menu bars, nav bars and their buttons, and lets them be copied or
 * created by name. Constructors register member fields as named children, so that a path lookup
 * ends in the field itself. Copying goes field by field through CopyMember, which brings over the
 * contents and marks the field changed. The copy constructors here register before they copy,
 * because the change mark climbs through the parent link that registration sets. A table at the
 * end pairs view names with functions that build a default view.
 */
#include "widgets/dataview/MenuDataObjects.h"

#include <cstdlib>
#include <new>

#include "kiv/core/SeedClock.h"

namespace Widgets::DataView {

namespace {

// Takes the value alone, so the target keeps its own parent link, requesters and identifier. The
// mark is set without comparing, so copying an equal value counts as a change too.
template <class T>
void CopyMember(WrappedProperty<T>& to, const WrappedProperty<T>& from) {
  to.value = from.value;
  to.SetChanged(true);
}
// The nested record copies itself, so T needs a CopyFrom. The wrapper is marked as well, for
// requesters bound to it rather than to a field below.
template <class T>
void CopyMember(WrappedDataViewProperty<T>& to, const WrappedDataViewProperty<T>& from) {
  to.Record().CopyFrom(from.Record());
  to.SetChanged(true);
}
// The list type's own assignment does the copying. The mark comes after it, so the list ends up
// changed whatever the assignment does to the flags.
template <class T, class W>
void CopyMember(WrappedArrayProperty<T, W>& to, const WrappedArrayProperty<T, W>& from) {
  to = from;
  to.SetChanged(true);
}

// WIDGETS_CLASS_ID(ColorData) makes ColorDataId(), whose identifier is built from the text
// "ColorData". The static inside the function is built on the first call, so a caller running
// during program start gets a finished identifier.
#define WIDGETS_CLASS_ID(Class)                        \
  const ClassID& Class##Id() {                         \
    static const ClassID s_id(#Class, nullptr);        \
    return s_id;                                       \
  }
WIDGETS_CLASS_ID(ColorData)
WIDGETS_CLASS_ID(DynamicMenuBarImages)
WIDGETS_CLASS_ID(DynamicNavBarButton)
WIDGETS_CLASS_ID(DynamicNavBarButtonList)
WIDGETS_CLASS_ID(TestDataView)
WIDGETS_CLASS_ID(DynamicMenuBarDataView)
WIDGETS_CLASS_ID(DynamicTransformedMenuBarDataView)
WIDGETS_CLASS_ID(DynamicMenuBarNewDataView)
WIDGETS_CLASS_ID(DynamicTransformedMenuBarNewDataView)
WIDGETS_CLASS_ID(DynamicMenuBarPlayerImageDataView)
WIDGETS_CLASS_ID(DynamicMenuBarTransformedPlayerImageDataView)
WIDGETS_CLASS_ID(DynamicNavBarDataView)
WIDGETS_CLASS_ID(NavBarDataView)
#undef WIDGETS_CLASS_ID

// Built when the program starts, with the model tree's own identifiers.
[[maybe_unused]] const bool g_menuDataIdsBuilt =
    (ColorDataId(), DynamicMenuBarImagesId(), DynamicNavBarButtonId(), DynamicNavBarButtonListId(), TestDataViewId(),
     DynamicMenuBarDataViewId(), DynamicTransformedMenuBarDataViewId(), DynamicMenuBarNewDataViewId(),
     DynamicTransformedMenuBarNewDataViewId(), DynamicMenuBarPlayerImageDataViewId(),
     DynamicMenuBarTransformedPlayerImageDataViewId(), DynamicNavBarDataViewId(), NavBarDataViewId(), true);

}  // namespace

// Relies on the matching function from the list above: a class entered here without one there does
// not compile. All objects of a class return a reference to the same identifier.
#define WIDGETS_GET_CLASS_ID(Class) \
  const ClassID& Class::GetClassID() const { return Class##Id(); }
WIDGETS_GET_CLASS_ID(ColorData)
WIDGETS_GET_CLASS_ID(DynamicMenuBarImages)
WIDGETS_GET_CLASS_ID(DynamicNavBarButton)
WIDGETS_GET_CLASS_ID(DynamicNavBarButtonList)
WIDGETS_GET_CLASS_ID(TestDataView)
WIDGETS_GET_CLASS_ID(DynamicMenuBarDataView)
WIDGETS_GET_CLASS_ID(DynamicTransformedMenuBarDataView)
WIDGETS_GET_CLASS_ID(DynamicMenuBarNewDataView)
WIDGETS_GET_CLASS_ID(DynamicTransformedMenuBarNewDataView)
WIDGETS_GET_CLASS_ID(DynamicMenuBarPlayerImageDataView)
WIDGETS_GET_CLASS_ID(DynamicMenuBarTransformedPlayerImageDataView)
WIDGETS_GET_CLASS_ID(DynamicNavBarDataView)
WIDGETS_GET_CLASS_ID(NavBarDataView)
#undef WIDGETS_GET_CLASS_ID

// ---- buttons

OldButton::OldButton() {
  autoScaleIfTooBig.value = true;
  autoScaleIfTooBig.SetChanged(true);
  Register();
}

// Register enters this object's own fields, and AddChild replaces an entry already stored under a
// name, so these names lead to this button and not to other. CopyFrom follows, when the fields
// have their parent.
OldButton::OldButton(const OldButton& other) : DataRecord(other) {
  Register();
  CopyFrom(other);
}

// Copies field contents only. IModel's own assignment would take over other's child pointers,
// parent link and requesters, and paths below this button would then end in the fields of other.
OldButton& OldButton::operator=(const OldButton& other) {
  if (this != &other) CopyFrom(other);
  return *this;
}

// The children are pointers to members, which live as long as the button; IModel's destructor
// drops them without deleting. Entries are sorted by hashed name, so the order of these calls has
// no effect, but the spelling must match the paths used for lookup.
void OldButton::Register() {
  AddChildByName("Text", &text);
  AddChildByName("Image", &image);
  AddChildByName("Name", &name);
  AddChildByName("Response", &response);
  AddChildByName("Visible", &visible);
  AddChildByName("State", &state);
  AddChildByName("Description", &description);
  AddChildByName("LongDescription", &longDescription);
  AddChildByName("AutoScaleIfTooBig", &autoScaleIfTooBig);
  AddChildByName("Enabled", &enabled);
  AddChildByName("TextMode", &textMode);
}

// Has one line for each name in Register. A new field belongs in both lists: without a line here,
// an assigned button would keep its old value for it.
void OldButton::CopyFrom(const OldButton& other) {
  CopyMember(text, other.text);
  CopyMember(image, other.image);
  CopyMember(name, other.name);
  CopyMember(response, other.response);
  CopyMember(visible, other.visible);
  CopyMember(state, other.state);
  CopyMember(description, other.description);
  CopyMember(longDescription, other.longDescription);
  CopyMember(autoScaleIfTooBig, other.autoScaleIfTooBig);
  CopyMember(enabled, other.enabled);
  CopyMember(textMode, other.textMode);
}

ButtonNewObject::ButtonNewObject() { AddChildByName("NewObjectVisible", &newObjectVisible); }
// OldButton(other) has already registered and copied the base fields, so just the added one is
// left; calling CopyFrom here would copy the base fields a second time.
ButtonNewObject::ButtonNewObject(const ButtonNewObject& other) : OldButton(other) {
  AddChildByName("NewObjectVisible", &newObjectVisible);
  CopyMember(newObjectVisible, other.newObjectVisible);
}
ButtonNewObject& ButtonNewObject::operator=(const ButtonNewObject& other) {
  if (this != &other) CopyFrom(other);
  return *this;
}
// The qualified call copies the base fields; without the qualifier the function would call itself.
void ButtonNewObject::CopyFrom(const ButtonNewObject& other) {
  OldButton::CopyFrom(other);
  CopyMember(newObjectVisible, other.newObjectVisible);
}

// While OldButton's constructor runs, its call to Register reaches OldButton's version, so this
// constructor has to call its own for the added names.
ButtonPlayerImageObject::ButtonPlayerImageObject() { Register(); }
ButtonPlayerImageObject::ButtonPlayerImageObject(const ButtonPlayerImageObject& other) : OldButton(other) {
  Register();
  CopyMember(newObjectVisible, other.newObjectVisible);
  CopyMember(playerImage, other.playerImage);
  CopyMember(color, other.color);
}
ButtonPlayerImageObject& ButtonPlayerImageObject::operator=(const ButtonPlayerImageObject& other) {
  if (this != &other) CopyFrom(other);
  return *this;
}
void ButtonPlayerImageObject::Register() {
  AddChildByName("NewObjectVisible", &newObjectVisible);
  AddChildByName("PlayerImage", &playerImage);
}
void ButtonPlayerImageObject::CopyFrom(const ButtonPlayerImageObject& other) {
  OldButton::CopyFrom(other);
  CopyMember(newObjectVisible, other.newObjectVisible);
  CopyMember(playerImage, other.playerImage);
  CopyMember(color, other.color);
}

DynamicNavBarButton::DynamicNavBarButton() { Register(); }
DynamicNavBarButton::DynamicNavBarButton(const DynamicNavBarButton& other) : OldButton(other) {
  Register();
  CopyMember(isNew, other.isNew);
  CopyMember(update, other.update);
}
DynamicNavBarButton& DynamicNavBarButton::operator=(const DynamicNavBarButton& other) {
  if (this != &other) CopyFrom(other);
  return *this;
}
// The added names join the base ones in a single children list, so "Text" and "New" are both found
// directly below the button.
void DynamicNavBarButton::Register() {
  AddChildByName("New", &isNew);
  AddChildByName("Update", &update);
}
// Serves assignment and, for a button held in a WrappedDataViewProperty, CopyMember. The copy
// constructor does not come this way, as its base part is copied by then.
void DynamicNavBarButton::CopyFrom(const DynamicNavBarButton& other) {
  OldButton::CopyFrom(other);
  CopyMember(isNew, other.isNew);
  CopyMember(update, other.update);
}

// ---- colours and lists

ColorData::ColorData() {
  // Seeds the C library's generator, which the whole process shares, so each default-built
  // ColorData restarts the sequence for other users of rand too. The seed decides all three draws.
  std::srand(static_cast<unsigned>(KIV::SeedTimeMicroseconds()));
  // Each channel is a 15-bit draw over 32767, so it stays within 0..1 whatever the C library's range.
  const auto draw = [] { return static_cast<float>((std::rand() & 0x7FFF) / 32767.0); };
  // Drawn into named variables to fix the order red, green, blue; as arguments of one call they
  // could be evaluated in any order. A draw of 16384 gives 16384 / 32767, about 0.5.
  const float red = draw();
  const float green = draw();
  const float blue = draw();
  color.value.Set(red, green, blue, 1.0f);
  color.SetChanged(true);
  AddChildByName("Color", &color);
}
// A copy takes the colour of other and neither seeds nor draws.
ColorData::ColorData(const ColorData& other) : DataRecord(other) {
  AddChildByName("Color", &color);
  CopyFrom(other);
}
ColorData& ColorData::operator=(const ColorData& other) {
  if (this != &other) CopyFrom(other);
  return *this;
}
void ColorData::CopyFrom(const ColorData& other) { CopyMember(color, other.color); }

ButtonList::ButtonList() { AddChildByName("Buttons", &buttons); }
ButtonList::ButtonList(const ButtonList& other) : DataRecord(other) {
  AddChildByName("Buttons", &buttons);
  CopyFrom(other);
}
ButtonList& ButtonList::operator=(const ButtonList& other) {
  if (this != &other) CopyFrom(other);
  return *this;
}
void ButtonList::CopyFrom(const ButtonList& other) { CopyMember(buttons, other.buttons); }

DynamicMenuBarImages::DynamicMenuBarImages() { AddChildByName("Images", &images); }
DynamicMenuBarImages::DynamicMenuBarImages(const DynamicMenuBarImages& other) : DataRecord(other) {
  AddChildByName("Images", &images);
  CopyFrom(other);
}
DynamicMenuBarImages& DynamicMenuBarImages::operator=(const DynamicMenuBarImages& other) {
  if (this != &other) CopyFrom(other);
  return *this;
}
void DynamicMenuBarImages::CopyFrom(const DynamicMenuBarImages& other) { CopyMember(images, other.images); }

DynamicNavBarButtonList::DynamicNavBarButtonList() {
  // Animation starts switched on. The copy constructor leaves this default out because CopyFrom
  // brings over the setting of other.
  enableAnimation.value = true;
  enableAnimation.SetChanged(true);
  AddChildByName("Buttons", &buttons);
  AddChildByName("CustomBar", &customBar);
  AddChildByName("EnableAnimation", &enableAnimation);
}
DynamicNavBarButtonList::DynamicNavBarButtonList(const DynamicNavBarButtonList& other) : DataRecord(other) {
  AddChildByName("Buttons", &buttons);
  AddChildByName("CustomBar", &customBar);
  AddChildByName("EnableAnimation", &enableAnimation);
  CopyFrom(other);
}
DynamicNavBarButtonList& DynamicNavBarButtonList::operator=(const DynamicNavBarButtonList& other) {
  if (this != &other) CopyFrom(other);
  return *this;
}
void DynamicNavBarButtonList::CopyFrom(const DynamicNavBarButtonList& other) {
  CopyMember(buttons, other.buttons);
  CopyMember(customBar, other.customBar);
  CopyMember(enableAnimation, other.enableAnimation);
}

// ---- data views

template <class B>
void MenuBarDataView<B>::Register() {
  this->AddChildByName("Buttons", &buttons);
  this->AddChildByName("InitialFocus", &initialFocus);
  this->AddChildByName("CurrentFocus", &currentFocus);
  this->AddChildByName("Images", &images);
}

// The parameter has the same B, so a view copies from a view with the same button type.
template <class B>
void MenuBarDataView<B>::CopyFrom(const MenuBarDataView& other) {
  CopyMember(buttons, other.buttons);
  CopyMember(initialFocus, other.initialFocus);
  CopyMember(currentFocus, other.currentFocus);
  CopyMember(images, other.images);
}

// The member bodies above are visible in this source file alone, so the template is instantiated
// here for each button type in use. Another button type needs its own line, or code using these
// members does not link.
template class MenuBarDataView<OldButton>;
template class MenuBarDataView<ButtonNewObject>;
template class MenuBarDataView<ButtonPlayerImageObject>;

DynamicNavBarDataView::DynamicNavBarDataView() { AddChildByName("DynamicButtonList", &dynamicButtonList); }
DynamicNavBarDataView::DynamicNavBarDataView(const DynamicNavBarDataView& other) : DataRecord(other) {
  AddChildByName("DynamicButtonList", &dynamicButtonList);
  CopyMember(dynamicButtonList, other.dynamicButtonList);
}
DynamicNavBarDataView& DynamicNavBarDataView::operator=(const DynamicNavBarDataView& other) {
  if (this != &other) CopyMember(dynamicButtonList, other.dynamicButtonList);
  return *this;
}

NavBarDataView::NavBarDataView() {
  resetButtonState.SetChanged(true);
  AddChildByName("Description", &description);
  AddChildByName("Buttons", &buttons);
  AddChildByName("ResetButtonState", &resetButtonState);
}
// The closing assignment copies field by field and leaves the registrations in place. It has to
// come last, since each SetChanged climbs from its field to this view.
NavBarDataView::NavBarDataView(const NavBarDataView& other) : DataRecord(other) {
  AddChildByName("Description", &description);
  AddChildByName("Buttons", &buttons);
  AddChildByName("ResetButtonState", &resetButtonState);
  *this = other;
}
NavBarDataView& NavBarDataView::operator=(const NavBarDataView& other) {
  if (this == &other) return *this;
  CopyMember(description, other.description);
  CopyMember(buttons, other.buttons);
  CopyMember(resetButtonState, other.resetButtonState);
  return *this;
}

TestDataView::TestDataView() {
  AddChildByName("Source", &source);
  // A default-built view asks for 50 entries; the copy constructor omits this call because its
  // list comes from other.
  source.Resize(50);
}
TestDataView::TestDataView(const TestDataView& other) : DataRecord(other) {
  AddChildByName("Source", &source);
  CopyMember(source, other.source);
}
TestDataView& TestDataView::operator=(const TestDataView& other) {
  if (this != &other) CopyMember(source, other.source);
  return *this;
}

namespace {

// If the memory for the view cannot be had, the result is null, so a caller has to check it. No
// pointer is kept here: the new view is the caller's to delete.
template <class T>
IModel* CreateView() {
  return new (std::nothrow) T();
}

// The text and the template argument of a line must name the same class; nothing checks that they
// agree. A view missing here cannot be created through this table.
const DataViewCreator kViewCreators[] = {
    {"DynamicMenuBarDataView", &CreateView<DynamicMenuBarDataView>},
    {"DynamicTransformedMenuBarDataView", &CreateView<DynamicTransformedMenuBarDataView>},
    {"DynamicTransformedMenuBarNewDataView", &CreateView<DynamicTransformedMenuBarNewDataView>},
    {"DynamicMenuBarNewDataView", &CreateView<DynamicMenuBarNewDataView>},
    {"DynamicMenuBarPlayerImageDataView", &CreateView<DynamicMenuBarPlayerImageDataView>},
    {"DynamicMenuBarTransformedPlayerImageDataView", &CreateView<DynamicMenuBarTransformedPlayerImageDataView>},
    {"DynamicNavBarDataView", &CreateView<DynamicNavBarDataView>},
    {"NavBarDataView", &CreateView<NavBarDataView>},
    {"TestDataView", &CreateView<TestDataView>},
};

}  // namespace

// The table has no end marker, so a caller needs count to walk it. The nine entries are counted
// from the array's size, and a new line is included by itself. The table has static storage, so
// the pointer stays valid until the program ends; count may be null.
const DataViewCreator* GetDataViewClassCreators(int* count) {
  if (count != nullptr) *count = static_cast<int>(sizeof(kViewCreators) / sizeof(kViewCreators[0]));
  return kViewCreators;
}

}  // namespace Widgets::DataView
