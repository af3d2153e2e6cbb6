/*
 * Fill first marks the social notification as seen, then copies the module's feeds one by one into
 * the rows of the view. It can be called again, since the row array is resized to the current feed
 * count each time.
 */
#include "screens/career/CareerSocialNetworkController.h"

#include "screens/career/CareerPageSupport.h"

const ClassID& CareerSocialNetworkController::StaticClassId() {
  static const Screens::PageClassId id("CareerSocialNetworkController");
  return id;
}

bool CareerSocialNetworkController::Fill() {
  auto* social = Screens::FindPageModule<ICareerSocialNetworkModule>(GetMacroController());
  if (social == nullptr) return false;
  // This comes before the view lookup, so the notification is cleared even when the view is
  // missing and Fill returns false.
  social->SetNotification(false);
  Widgets::DataView::IModel* view = Screens::FindDataView(kDataView);
  if (view == nullptr) return false;
  Widgets::DataView::ModelCommitGuard commit(view);
  Widgets::DataView::IArrayModel* feeds = Screens::FindArrayChild(view, "Feeds");
  const KIV::uint32 count = social->GetFeedCount();
  if (feeds != nullptr) feeds->Resize(count);
  // Without a "Feeds" array the loop still runs and logs each feed, and just the row writes are
  // skipped.
  for (KIV::uint32 i = 0; i < count; ++i) {
    // The entries are declared inside the loop so that no text of one feed can carry over to the
    // next.
    TextLib::TextEntry poster;
    TextLib::TextEntry text;
    social->GetFeedPosterName(poster, i);
    social->GetFeedText(text, i);
    const char* picture = social->GetFeedPosterPicture(i);
    CareerPages::Log().Info("social feed %u: %s: %s", i + 1, CareerPages::ForLog(poster).c_str(),
                            CareerPages::ForLog(text).c_str());
    Widgets::DataView::IModel* row = feeds != nullptr ? feeds->GetItem(i) : nullptr;
    if (row == nullptr) continue;
    Screens::SetValue(row, "Sender", poster);
    Screens::SetValue(row, "Content", text);
    // A feed may come without a picture, and the string must not be built from a null pointer.
    if (picture != nullptr) Screens::SetValue(row, "SenderImg", KIV::TString<char>(picture));
  }
  CareerPages::Log().Info("social network: %u feed(s)", count);
  return true;
}
