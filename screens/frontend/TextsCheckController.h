#pragma once
// The start-up text check: lists the keys that clash between the loaded text dictionaries in
// "TextsCheckDataView" (25 rows of "ErrorTexts", the number found in "ErrorsCount"); with no clash
// the page moves on by itself as soon as its movie is shown.
#include <string>
#include <vector>

#include "screens/common/PageContract.h"

// A key that clashes: its identifier and its name.
struct TextKeyClash {
  CObjectId key;
  std::string name;
};

// Where the page reads the clashes of the loaded dictionaries. Without a source installed the page
// reads the clash report of the current texts manager's dictionaries.
class ITextKeyClashSource {
 public:
  virtual ~ITextKeyClashSource() = default;
  virtual void CollectClashes(std::vector<TextKeyClash>& out) = 0;
};

class TextsCheckController : public ViewController {
 public:
  static const ClassID& StaticClassId();  // "TextsCheckController"
  static constexpr const char* kDataView = "TextsCheckDataView";
  static constexpr unsigned kErrorRows = 25;

  explicit TextsCheckController(const ViewControllerCreationArgs& args) : ViewController(args) {}
  const ClassID& GetClassID() const override { return StaticClassId(); }
  void OnEnter() override;
  // "VIEW_DISPLAYED": "PROCEED" when there is no clash; "TEXTS_CHECK_SEEN" (OK on the list):
  // "PROCEED".
  void OnAction(const ActionName& name, const KIV::GVariant& argument) override;

  bool HasNoConflicts() const { return m_bNoConflicts; }
  // The clashes in key-name order, each key once.
  static std::vector<TextKeyClash> SortedClashes(std::vector<TextKeyClash> clashes);
  // Another source than the loaded dictionaries (null: the dictionaries again).
  static void SetClashSource(ITextKeyClashSource* source);

 private:
  bool m_bNoConflicts = false;
};
