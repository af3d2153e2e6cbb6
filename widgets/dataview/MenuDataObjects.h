#pragma once
// The records that fill menu bars, navigation bars and their buttons: a button is a small model whose
// named members ("Text", "Image", "Visible" ...) the button widget binds to; a bar's data view holds
// an array of such buttons with the bar's own settings. Controllers resize the arrays, set the members
// by name and commit.
//
// Every record embeds and owns its members and registers them under their names. A copy takes the
// source's serial and parent link, then its own members with the source's values (text members share
// the source's characters), each marked changed; consumer lists are never shared.
#include "kiv/core/TString.h"
#include "widgets/ObjectSetTransform.h"
#include "widgets/dataview/WrappedArray.h"

namespace Widgets::DataView {

// The index of a button's display state (0 is the first state).
enum class ButtonState : int { kFirst = 0 };

template <>
struct ValueTraits<ButtonState> : PlainTraits<ButtonState> {};
template <>
struct ValueTraits<Widgets::DefaultObjectSetTransform> : PlainTraits<Widgets::DefaultObjectSetTransform> {};

// Lets a record's copy start from the source's serial and parent link only.
class DataRecord : public IModel {
 public:
  DataRecord() = default;
  DataRecord(const DataRecord& other) : IModel(other) { ForgetLists(); }
  DataRecord& operator=(const DataRecord&) { return *this; }

 private:
  void ForgetLists() {
    children.Clear();
    requesters.Clear();
    observers.Clear();
  }
};

class OldButton : public DataRecord {
 public:
  OldButton();
  OldButton(const OldButton& other);
  OldButton& operator=(const OldButton& other);
  void CopyFrom(const OldButton& other);

  WrappedProperty<TextLib::TextEntry> text;
  WrappedProperty<const char*> image;
  WrappedProperty<const char*> name;
  WrappedProperty<const char*> response;
  WrappedProperty<bool> visible;
  WrappedProperty<ButtonState> state;
  WrappedProperty<TextLib::TextEntry> description;
  WrappedProperty<TextLib::TextEntry> longDescription;
  WrappedProperty<bool> autoScaleIfTooBig;
  WrappedProperty<bool> enabled;
  WrappedProperty<const char*> textMode;

 private:
  void Register();
};

class ButtonNewObject : public OldButton {
 public:
  ButtonNewObject();
  ButtonNewObject(const ButtonNewObject& other);
  ButtonNewObject& operator=(const ButtonNewObject& other);
  void CopyFrom(const ButtonNewObject& other);

  WrappedProperty<bool> newObjectVisible;
};

class ButtonPlayerImageObject : public OldButton {
 public:
  ButtonPlayerImageObject();
  ButtonPlayerImageObject(const ButtonPlayerImageObject& other);
  ButtonPlayerImageObject& operator=(const ButtonPlayerImageObject& other);
  void CopyFrom(const ButtonPlayerImageObject& other);

  WrappedProperty<bool> newObjectVisible;
  WrappedProperty<const char*> playerImage;
  // Not registered under a name; only copied with the record.
  WrappedProperty<KIV::GColor> color;

 private:
  void Register();
};

class DynamicNavBarButton : public OldButton {
 public:
  DynamicNavBarButton();
  DynamicNavBarButton(const DynamicNavBarButton& other);
  DynamicNavBarButton& operator=(const DynamicNavBarButton& other);
  void CopyFrom(const DynamicNavBarButton& other);
  const ClassID& GetClassID() const override;

  WrappedProperty<bool> isNew;
  WrappedProperty<bool> update;

 private:
  void Register();
};

class ColorData : public DataRecord {
 public:
  // A random opaque colour from the process-wide rand sequence, seeded with the seed clock.
  ColorData();
  ColorData(const ColorData& other);
  ColorData& operator=(const ColorData& other);
  void CopyFrom(const ColorData& other);
  const ClassID& GetClassID() const override;

  WrappedProperty<KIV::GVector4> color;
};

class ButtonList : public DataRecord {
 public:
  ButtonList();
  ButtonList(const ButtonList& other);
  ButtonList& operator=(const ButtonList& other);
  void CopyFrom(const ButtonList& other);

  WrappedDataViewArrayProperty<OldButton> buttons;
};

class DynamicMenuBarImages : public DataRecord {
 public:
  DynamicMenuBarImages();
  DynamicMenuBarImages(const DynamicMenuBarImages& other);
  DynamicMenuBarImages& operator=(const DynamicMenuBarImages& other);
  void CopyFrom(const DynamicMenuBarImages& other);
  const ClassID& GetClassID() const override;

  WrappedArrayProperty<const char*> images;
};

class DynamicNavBarButtonList : public DataRecord {
 public:
  DynamicNavBarButtonList();
  DynamicNavBarButtonList(const DynamicNavBarButtonList& other);
  DynamicNavBarButtonList& operator=(const DynamicNavBarButtonList& other);
  void CopyFrom(const DynamicNavBarButtonList& other);
  const ClassID& GetClassID() const override;

  WrappedDataViewArrayProperty<DynamicNavBarButton> buttons;
  WrappedProperty<KIV::TString<char>> customBar;
  WrappedProperty<bool> enableAnimation;
};

// The plain menu data views: "Buttons" of records B, the focus indices and the button images.
template <class B>
class MenuBarDataView : public DataRecord {
 public:
  MenuBarDataView() { Register(); }
  MenuBarDataView(const MenuBarDataView& other) : DataRecord(other) {
    Register();
    CopyFrom(other);
  }
  MenuBarDataView& operator=(const MenuBarDataView& other) {
    CopyFrom(other);
    return *this;
  }
  void CopyFrom(const MenuBarDataView& other);

  WrappedDataViewArrayProperty<B> buttons;
  WrappedProperty<int> initialFocus{0};
  WrappedProperty<int> currentFocus{0};
  WrappedDataViewArrayProperty<DynamicMenuBarImages> images;

 private:
  void Register();
};

// A menu data view with the placement of the bar's object set.
template <class Base>
class TransformedMenuBarDataView : public Base {
 public:
  TransformedMenuBarDataView() { this->AddChildByName("Transform", &transform); }
  TransformedMenuBarDataView(const TransformedMenuBarDataView& other) : Base(other) {
    this->AddChildByName("Transform", &transform);
    transform.value = other.transform.value;
    transform.SetChanged(true);
  }
  TransformedMenuBarDataView& operator=(const TransformedMenuBarDataView& other) {
    Base::operator=(other);
    transform.value = other.transform.value;
    transform.SetChanged(true);
    return *this;
  }

  WrappedProperty<Widgets::DefaultObjectSetTransform> transform;
};

#define WIDGETS_DATA_VIEW(Name, Base)                              \
  class Name : public Base {                                       \
   public:                                                         \
                                                                   \
    const ClassID& GetClassID() const override;                    \
  };
WIDGETS_DATA_VIEW(DynamicMenuBarDataView, MenuBarDataView<OldButton>)
WIDGETS_DATA_VIEW(DynamicMenuBarNewDataView, MenuBarDataView<ButtonNewObject>)
WIDGETS_DATA_VIEW(DynamicMenuBarPlayerImageDataView, MenuBarDataView<ButtonPlayerImageObject>)
WIDGETS_DATA_VIEW(DynamicTransformedMenuBarDataView, TransformedMenuBarDataView<DynamicMenuBarDataView>)
WIDGETS_DATA_VIEW(DynamicTransformedMenuBarNewDataView, TransformedMenuBarDataView<DynamicMenuBarNewDataView>)
WIDGETS_DATA_VIEW(DynamicMenuBarTransformedPlayerImageDataView,
                  TransformedMenuBarDataView<DynamicMenuBarPlayerImageDataView>)
#undef WIDGETS_DATA_VIEW

class DynamicNavBarDataView : public DataRecord {
 public:
  DynamicNavBarDataView();
  DynamicNavBarDataView(const DynamicNavBarDataView& other);
  DynamicNavBarDataView& operator=(const DynamicNavBarDataView& other);
  const ClassID& GetClassID() const override;

  WrappedDataViewProperty<DynamicNavBarButtonList> dynamicButtonList;
};

class NavBarDataView : public DataRecord {
 public:
  NavBarDataView();
  NavBarDataView(const NavBarDataView& other);
  NavBarDataView& operator=(const NavBarDataView& other);
  const ClassID& GetClassID() const override;

  WrappedProperty<TextLib::TextEntry> description;
  WrappedDataViewProperty<ButtonList> buttons;
  WrappedProperty<bool> resetButtonState;
};

// Fifty random colours under "Source".
class TestDataView : public DataRecord {
 public:
  TestDataView();
  TestDataView(const TestDataView& other);
  TestDataView& operator=(const TestDataView& other);
  const ClassID& GetClassID() const override;

  WrappedDataViewArrayProperty<ColorData> source;
};

// The nine data views the page factory makes by class name, each a new default view.
const DataViewCreator* GetDataViewClassCreators(int* count);

}  // namespace Widgets::DataView
