/*
 * Fills the property register with the typed setters through which controls can be set by name.
 * Enter wraps a member function in a functor and files it under a class id and a property name;
 * the same name can thus serve several classes with different setters. RegisterControlProperties
 * first enters the common widget properties for a list of classes, then the controls' own, and
 * finally hands the register to the bar classes, which enter theirs themselves. The strings are
 * look-up keys, so renaming one cuts off data that uses it.
 */
#include "widgets/controls/ControlProperties.h"

#include "flow/properties/SetPropertyFunctor.h"
#include "widgets/bars/DynamicNavBar.h"
#include "widgets/bars/NavBar.h"
#include "widgets/bars/PanBar.h"
#include "widgets/bars/DynamicMenuBar.h"
#include "widgets/bars/StaticMenuBar.h"
#include "widgets/dialogs/DynamicWrapper.h"
#include "widgets/behaviours/Interpolation.h"
#include "widgets/controls/Box.h"
#include "widgets/controls/Button.h"
#include "widgets/controls/FillBar.h"
#include "widgets/controls/Image.h"
#include "widgets/controls/Label.h"
#include "widgets/controls/List.h"
#include "widgets/controls/Progress.h"
#include "widgets/controls/ProgressBar.h"
#include "widgets/controls/TextureLoader.h"
#include "widgets/controls/OldButton.h"
#include "widgets/controls/Time.h"
#include "widgets/controls/VideoPlayer.h"
#include "widgets/racing/Item.h"

namespace Widgets {

namespace {

// C and T can't be deduced from the setter, because its type is nested in GSetPropretyFunctor1<C,
// T>; each call spells them out and the compiler then checks the setter's signature.
template <class C, class T>
void Enter(CPropertiesRegister& r, const ClassID& classId, const char* name, typename GSetPropretyFunctor1<C, T>::Setter setter) {
  GSetPropretyFunctor1<C, T>* functor = NewSetFunctor<GSetPropretyFunctor1<C, T>>(setter);
  // A functor that couldn't be made leaves its property out of the register without any report.
  if (functor != nullptr) r.InsertProperty(classId.GetId(), name, functor, CPropertiesRegister::kNullValue);
}

}  // namespace

void RegisterControlProperties(CPropertiesRegister& r) {
  // These ten classes get the common widget properties. Button, FrameButton, List, Progress and
  // ProgressBar aren't among them; only their own properties are entered further down.
  for (const ClassID* c : {&LabelClassId(), &TimeClassId(), &ImageClassId(), &ClippedImageClassId(), &BitmapClassId(),
                           &VideoPlayerClassId(), &BoxClassId(), &BalloonClassId(), &OldButtonClassId(), &FillBarClassId()}) {
    RegisterWidgetProperties(r, *c);
  }
  const ClassID& l = LabelClassId();
  Enter<Label, TextLib::TextEntry>(r, l, "Text", &Label::SetTextEntry);
  Enter<Label, const char*>(r, l, "NoLocText", &Label::SetNoLocText);
  Enter<Label, KIV::GVector2>(r, l, "TextScaleIfTooBig", &Label::SetTextScaleIfTooBig);
  Enter<Label, bool>(r, l, "AutomaticScaleIfTooBig", &Label::SetAutomaticScaleIfTooBig);
  Enter<Label, const char*>(r, l, "TextAlignment", &Label::SetTextAlignment);
  Enter<Label, float>(r, l, "ScrollingSpeed", &Label::SetScrollingSpeed);
  Enter<Label, bool>(r, l, "VerticalScrool", &Label::SetVerticalScroll);
  Enter<Label, float>(r, l, "TimeBeforeScrolling", &Label::SetTimeBeforeScrolling);
  Enter<Label, KIV::GVector2>(r, l, "TextOffset", &Label::SetTextOffset);
  Enter<Label, bool>(r, l, "ForceScrolling", &Label::SetForceScrolling);
  // The size is part of the type: a StringArray<64> here wouldn't fit a setter written for 256.
  Enter<Label, DataView::StringArray<256>>(r, l, "TextMode", &Label::SetTextMode);
  Enter<Label, CObjectId>(r, l, "Case", &Label::SetCase);
  Enter<Label, bool>(r, l, "ForceBoundWithoutTransform", &Label::SetForceBoundWithoutTransform);
  Enter<Label, float>(r, l, "Real", &Label::SetReal);
  const ClassID& t = TimeClassId();
  Enter<Time, const char*>(r, t, "TimeFormat", &Time::SetTimeFormat);
  Enter<Time, const char*>(r, t, "TitleName", &Time::SetTitleName);
  Enter<Time, TextLib::TextEntry>(r, t, "TitleText", &Time::SetTitleText);
  // Both ids get Bitmap's setters. The functor is typed for Bitmap, so a VideoPlayer has to be
  // usable as one for these entries to work.
  for (const ClassID* c : {&BitmapClassId(), &VideoPlayerClassId()}) {
    Enter<Bitmap, const char*>(r, *c, "Image", &Bitmap::SetImageByName);
    Enter<Bitmap, bool>(r, *c, "StretchImage", &Bitmap::SetStretchImage);
  }
  const ClassID& v = VideoPlayerClassId();
  Enter<VideoPlayer, const char*>(r, v, "VideoFileName", &VideoPlayer::SetVideoFileName);
  Enter<VideoPlayer, bool>(r, v, "Loop", &VideoPlayer::SetLoop);
  Enter<VideoPlayer, int>(r, v, "QualityWidth", &VideoPlayer::SetQualityWidth);
  Enter<VideoPlayer, int>(r, v, "QualityHeight", &VideoPlayer::SetQualityHeight);
  Enter<VideoPlayer, KIV::GVector4>(r, v, "BackgroundColor", &VideoPlayer::SetBackgroundColor);
  Enter<VideoPlayer, bool>(r, v, "PlayAudio", &VideoPlayer::SetPlayAudio);
  const ClassID& ob = OldButtonClassId();
  Enter<OldButton, TextLib::TextEntry>(r, ob, "Text", &OldButton::SetText);
  Enter<OldButton, TextLib::TextEntry>(r, ob, "Description", &OldButton::SetDescription);
  Enter<OldButton, TextLib::TextEntry>(r, ob, "LongDescription", &OldButton::SetLongDescription);
  Enter<OldButton, const char*>(r, ob, "DescriptionAlignment", &OldButton::SetDescriptionAlignment);
  Enter<OldButton, const char*>(r, ob, "Response", &OldButton::SetResponse);
  Enter<OldButton, const char*>(r, ob, "Image", &OldButton::SetImage);
  // Same names as for Label, yet separate entries: the id and the OldButton setter differ, so
  // changing one doesn't touch the other.
  Enter<OldButton, KIV::GVector2>(r, ob, "TextScaleIfTooBig", &OldButton::SetTextScaleIfTooBig);
  Enter<OldButton, bool>(r, ob, "AutomaticScaleIfTooBig", &OldButton::SetAutomaticScaleIfTooBig);
  Enter<OldButton, bool>(r, ob, "CanHaveFocus", &OldButton::SetCanHaveFocus);
  // Item comes from the Racing namespace and has this single entry; the common widget loop above
  // doesn't cover it.
  Enter<Racing::Item, const char*>(r, Racing::ItemClassId(), "ItemImage", &Racing::Item::SetItemImage);
  Enter<Progress, DataView::StringArray<256>>(r, ProgressClassId(), "ObjectName", &Progress::SetObjectName);
  const ClassID& fb = FillBarClassId();
  Enter<FillBar, float>(r, fb, "Percentage", &FillBar::SetPercentage);
  Enter<FillBar, bool>(r, fb, "Vertical", &FillBar::SetVertical);
  Enter<FillBar, const char*>(r, fb, "BarName", &FillBar::SetBarName);
  Enter<FillBar, const char*>(r, fb, "BkgBarName", &FillBar::SetBkgBarName);
  Enter<FillBar, const char*>(r, fb, "BarTopName", &FillBar::SetBarTopName);
  Enter<FillBar, const char*>(r, fb, "SizeBarName", &FillBar::SetSizeBarName);
  const ClassID& ci = ClippedImageClassId();
  // DirectionY is a bool and StretchDirection a string, each with its own setter; Bitmap's Image
  // and StretchImage aren't entered for this id.
  Enter<ClippedImage, bool>(r, ci, "DirectionY", &ClippedImage::SetDirectionY);
  Enter<ClippedImage, const char*>(r, ci, "StretchDirection", &ClippedImage::SetStretchDirection);
  Enter<DynamicWrapper, DataView::StringArray<64>>(r, DynamicWrapperClassId(), "WrapperPlacedObjToInterface",
                                                  &DynamicWrapper::SetWrapperPlacedObjToInterface);
  const ClassID& b = ButtonClassId();
  // Button::CreateProperty answers to the same two names, and both routes end in the same setters.
  // SetCanHaveFocus also copies the flag to the clip, so a value set here reaches a bound clip at
  // once.
  Enter<Button, bool>(r, b, "CanHaveFocus", &Button::SetCanHaveFocus);
  Enter<Button, const char*>(r, b, "Response", &Button::SetResponse);
  const ClassID& fr = FrameButtonClassId();
  // Unlike Button's, this setter only stores the flag; CanFocus returns it when asked.
  Enter<FrameButton, bool>(r, fr, "CanHaveFocus", &FrameButton::SetCanHaveFocus);
  // False makes OnPlacedObjInit set the label of the current state, for instance "Up" for state 1,
  // instead of leaving the clip to its own start.
  Enter<FrameButton, bool>(r, fr, "EnableEnteringAnimation", &FrameButton::SetEnableEnteringAnimation);
  Enter<FrameButton, bool>(r, fr, "CanBePress", &FrameButton::SetCanBePressed);
  // Setting the name drops the cached area, so the next hit test looks up the new one; until set,
  // "BB_Area" is used.
  Enter<FrameButton, const char*>(r, fr, "AreaName", &FrameButton::SetAreaName);
  Enter<FrameButton, const char*>(r, fr, "Response", &FrameButton::SetResponse);
  const ClassID& li = ListClassId();
  Enter<List, const char*>(r, li, "ItemsPrefix", &List::SetItemsPrefix);
  Enter<List, const char*>(r, li, "ItemsSource", &List::SetItemsSource);
  Enter<List, int>(r, li, "CurrentIndex", &List::SetCurrentIndex);
  Enter<List, int>(r, li, "ComputeIndex", &List::SetComputeIndex);
  Enter<List, int>(r, li, "DataNumber", &List::SetDataNumber);
  Enter<List, int>(r, li, "FocusIndex", &List::SetFocusIndex);
  Enter<List, int>(r, li, "MaxItem", &List::SetMaxItem);
  Enter<List, bool>(r, li, "NoCheckOfDirtynessForUpdate", &List::SetNoCheckOfDirtynessForUpdate);
  Enter<List, bool>(r, li, "Circular", &List::SetCircular);
  Enter<List, bool>(r, li, "CircularData", &List::SetCircularData);
  Enter<List, bool>(r, li, "Active", &List::SetActive);
  Enter<List, int>(r, li, "WindowSize", &List::SetWindowSize);
  const ClassID& pr = ProgressClassId();
  Enter<Progress, float>(r, pr, "RangeMin", &Progress::SetRangeMin);
  Enter<Progress, float>(r, pr, "RangeMax", &Progress::SetRangeMax);
  Enter<Progress, float>(r, pr, "RangeValue", &Progress::SetRangeValue);
  // Range comes as one GVector2, RangeMin and RangeMax as single floats.
  Enter<Progress, KIV::GVector2>(r, pr, "Range", &Progress::SetRange);
  Enter<Progress, float>(r, pr, "MinCoef", &Progress::SetMinCoef);
  Enter<Progress, float>(r, pr, "MaxCoef", &Progress::SetMaxCoef);
  Enter<Progress, bool>(r, pr, "IsVertical", &Progress::SetIsVertical);
  Enter<Progress, bool>(r, pr, "IsMaxExclude", &Progress::SetIsMaxExclude);
  Enter<Progress, bool>(r, pr, "CanUpdateRangeValue", &Progress::SetCanUpdateRangeValue);
  Enter<Progress, float>(r, pr, "Coef", &Progress::SetCoef);
  Enter<Progress, bool>(r, pr, "IsFrameProgress", &Progress::SetIsFrameProgress);
  Enter<Progress, int>(r, pr, "FrameNumber", &Progress::SetFrameNumber);
  const ClassID& pb = ProgressBarClassId();
  Enter<ProgressBar, int>(r, pb, "Mode", &ProgressBar::SetMode);
  // Also named Range, but filed under ProgressBar's id and bound to SetRangeVector.
  Enter<ProgressBar, KIV::GVector2>(r, pb, "Range", &ProgressBar::SetRangeVector);
  // Value is unsigned here, whereas Progress takes its RangeValue as a float.
  Enter<ProgressBar, unsigned int>(r, pb, "Value", &ProgressBar::SetValue);
  Enter<ProgressBar, bool>(r, pb, "Vertical", &ProgressBar::SetVertical);
  Enter<ProgressBar, const char*>(r, pb, "SliderName", &ProgressBar::SetSliderName);
  const ClassID& tl = TextureLoaderClassId();
  Enter<TextureLoader, bool>(r, tl, "AsyncLoading", &TextureLoader::SetAsyncLoading);
  Enter<TextureLoader, const char*>(r, tl, "Image", &TextureLoader::SetImage);
  Enter<TextureLoader, DataView::StringArray<128>>(r, tl, "Images", &TextureLoader::SetImageList);
  // Step is bound to an adding method: every value set goes to AddStep.
  Enter<Interpolation, DataView::StringArray<64>>(r, InterpolationClassId(), "Step", &Interpolation::AddStep);
  // Each bar class and DynamicModelContainer keeps its own list, so a new property of theirs is
  // entered there.
  MenuBar::RegisterProperties(r);
  StaticMenuBar::RegisterProperties(r);
  DynamicMenuBar::RegisterProperties(r);
  DynamicModelContainer::RegisterProperties(r);
  NavBar::RegisterProperties(r);
  DynamicNavBar::RegisterProperties(r);
  PanBar::RegisterProperties(r);
}

}  // namespace Widgets
