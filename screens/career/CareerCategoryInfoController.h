#pragma once
// The category page of the career: the player's career category, or the category the television
// results page chose ("CareerTVResultsCategory" among the player selections).
#include "screens/frontend/CategorySelectionControllers.h"

class CareerCategoryInfoController : public CategoryInfoController {
 public:
  static const ClassID& StaticClassId();  // "CareerCategoryInfoController"
  explicit CareerCategoryInfoController(const ViewControllerCreationArgs& args) : CategoryInfoController(args) {}
  const ClassID& GetClassID() const override { return StaticClassId(); }
  void ReadCurrentCategory() override;
};
