#pragma once
// The quality-assurance information shown over the game: numbered information lines and code boxes
// of the page "ScreenInfo". The application makes it when "data/ScreenInfo.qaf" exists.
#include <memory>
#include <vector>

namespace Widgets {
class Box;
class Label;
class View;
}  // namespace Widgets

class IScreenInfo {
 public:
  // Kinds of line: an information line, a code box.
  enum Kind { kInfoLine = 0, kCodeBox = 1 };
  // Kind 0 writes the text into line index; kind 1 shows box index with the text (hides it without
  // one). An index past the lines or boxes and any other kind do nothing.
  virtual void SetLine(const char16_t* text, unsigned int index, int kind) = 0;
  virtual ~IScreenInfo() = default;
  // Lines for kind 0, boxes for kind 1, else 0.
  virtual unsigned int Count(int kind) const = 0;
};

class OnScreenInfoView : public IScreenInfo {
 public:
  static constexpr const char* kPageName = "ScreenInfo";
  static constexpr const char* kMarkerFile = "data/ScreenInfo.qaf";

  // Builds the page through the page factory, then takes its labels "TXT_info_00", "TXT_info_01" ...
  // and its boxes "QA_code_00" ... for as long as each exists and is of its class; boxes start hidden.
  OnScreenInfoView();
  // Over a page built already (it becomes the view's).
  explicit OnScreenInfoView(Widgets::View* page);
  ~OnScreenInfoView() override;
  OnScreenInfoView(const OnScreenInfoView&) = delete;
  OnScreenInfoView& operator=(const OnScreenInfoView&) = delete;

  void SetLine(const char16_t* text, unsigned int index, int kind) override;
  unsigned int Count(int kind) const override;
  Widgets::View* GetView() const { return m_view.get(); }

 private:
  void Collect();

  std::unique_ptr<Widgets::View> m_view;
  std::vector<Widgets::Label*> m_labels;
  std::vector<Widgets::Box*> m_boxes;
};
