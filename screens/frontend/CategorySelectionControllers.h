#pragma once
// The first pages of an offline mode's selection flow: the category and the rider mode.
//
// CategorySelectionMainController lists the categories the current game mode races
// ("CategoryListDataView": "CategoriesButtons", "StartingIndex"; "CategorySelectionContentDataView":
// "CategoriesContents", "CurrentCategoryIndex") and restores the category the menus remember.
// Confirming an item of "CategoryList" chooses the category shown last: for the custom rider
// ("IsMyZE"), for the team interest ("IsTeamInterest", a named value) or, by default, for the next
// race (and remembered). Locked categories are listed with "IsLocked" and are not refused.
//
// CategoryInfoController publishes the current category ("CategoryInfoDataView"/"CategoryId").
// RiderModeSelectionController shows the official and custom logos of the current category
// ("RiderModeSelContentDataView") and chooses the custom rider on "CUSTOM_RIDER_SELECTED";
// OL_RiderModeSelectionController is the online page, without that action.
#include "kiv/core/GrowableArray.h"
#include "screens/common/PageContract.h"

class CategorySelectionMainController : public ViewController {
 public:
  static const ClassID& StaticClassId();  // "CategorySelectionMainController"

  explicit CategorySelectionMainController(const ViewControllerCreationArgs& args);
  ~CategorySelectionMainController() override;
  const ClassID& GetClassID() const override { return StaticClassId(); }
  void OnEnter() override;

  int GetCurrentIndex() const { return m_iCurrentIndex; }
  const KIV::CGrowableArray<CObjectId>& GetCategories() const { return m_Categories; }

 private:
  void Fill();
  void WriteCurrentIndex();
  void OnItemChanged(Widgets::ListEventParam& param);
  void OnItemSelected(Widgets::ListEventParam& param);

  int m_iCurrentIndex = 0;
  KIV::CGrowableArray<CObjectId> m_Categories;
  Screens::ListHandler<CategorySelectionMainController> m_ItemSelected;
  Screens::ListHandler<CategorySelectionMainController> m_ItemChanged;
};

class CategoryInfoController : public ViewController {
 public:
  static const ClassID& StaticClassId();  // "CategoryInfoController"

  explicit CategoryInfoController(const ViewControllerCreationArgs& args);
  const ClassID& GetClassID() const override { return StaticClassId(); }
  void OnEnter() override;
  // Writes the kept category to "CategoryId" of "CategoryInfoDataView".
  virtual void PublishCategory();
  // Keeps the current category of the player's choices (nothing without the module).
  virtual void ReadCurrentCategory();

  const CObjectId& GetCategory() const { return m_Category; }

 protected:
  void SetCategory(const CObjectId& category) { m_Category = category; }

 private:
  CObjectId m_Category{""};
};

class RiderModeSelectionController : public ViewController {
 public:
  static const ClassID& StaticClassId();  // "RiderModeSelectionController"

  explicit RiderModeSelectionController(const ViewControllerCreationArgs& args);
  ~RiderModeSelectionController() override;
  const ClassID& GetClassID() const override { return StaticClassId(); }
  void OnEnter() override;
  void OnAction(const ActionName& name, const KIV::GVariant& argument) override;

 private:
  void OnItemChanged(Widgets::ListEventParam& param);

  Screens::ListHandler<RiderModeSelectionController> m_ItemChanged;
};

class OL_RiderModeSelectionController : public RiderModeSelectionController {
 public:
  static const ClassID& StaticClassId();  // "OL_RiderModeSelectionController"

  explicit OL_RiderModeSelectionController(const ViewControllerCreationArgs& args)
      : RiderModeSelectionController(args) {}
  ~OL_RiderModeSelectionController() override = default;
  const ClassID& GetClassID() const override { return StaticClassId(); }
  // The online flow has no custom rider to choose here: every action is ignored.
  void OnAction(const ActionName& name, const KIV::GVariant& argument) override {
    (void)name;
    (void)argument;
  }
};
