#pragma once
// Set-ups of the drawing tests: the process's 2D manager over a headless engine, a frame of its
// default renderer opened and closed around the drawing, and the recorded draw list read back as
// short words ("list 6", "strip 4", "write", "use", "erase", "end").
#include <string>
#include <vector>

#include "PlayTestSupport.h"
#include "kiv/engine/Engine.h"
#include "movieplayer/player/ZL_Z2dManager.h"
#include "ui/render/MT_Renderer.h"
#include "ui/render/Renderer.h"

namespace movietest {

class DrawTest : public PlayTest {
 public:
  void SetUp() override {
    PlayTest::SetUp();
    m_manager = static_cast<CZL_Z2dManager*>(CZL_Z2dManager::Create());
    ASSERT_NE(m_manager, nullptr);
    m_manager->Init(&m_engine);
  }
  void TearDown() override {
    if (m_open) EndFrame();
    m_files.clear();
    KIV::SafeRelease(m_manager);
    PlayTest::TearDown();
  }
  UI::MT_Renderer* Renderer() const { return m_manager->GetCurrentRenderer(); }
  UI::Renderer& List() const { return *Renderer()->GetWriteRenderer(); }
  void BeginFrame() {
    m_manager->LockVertexManagers();
    Renderer()->BeginFrame();
    m_open = true;
  }
  void EndFrame() {
    Renderer()->EndFrame();
    m_manager->UnlockVertexManagers();
    m_open = false;
  }
  // The commands of the frame being drawn.
  std::vector<std::string> Commands() const {
    std::vector<std::string> out;
    const UI::Renderer& list = List();
    for (int i = 0; i < list.GetCommandCount(); ++i) {
      const UI::DrawCommand& c = list.GetCommand(i);
      switch (c.kind) {
        case UI::kDrawTriangleList: out.push_back("list " + std::to_string(c.vertexCount)); break;
        case UI::kDrawTriangleStrip: out.push_back("strip " + std::to_string(c.vertexCount)); break;
        case UI::kDrawBeginMaskWrite: out.push_back("write"); break;
        case UI::kDrawBeginMaskUse: out.push_back("use"); break;
        case UI::kDrawBeginMaskErase: out.push_back("erase"); break;
        case UI::kDrawEndMask: out.push_back("end"); break;
        default: out.push_back("other " + std::to_string(c.kind)); break;
      }
    }
    return out;
  }
  // The x translation of the transform of each primitive command.
  std::vector<float> Positions() const {
    std::vector<float> out;
    const UI::Renderer& list = List();
    for (int i = 0; i < list.GetCommandCount(); ++i) {
      const UI::DrawCommand& c = list.GetCommand(i);
      if (c.kind == UI::kDrawTriangleList || c.kind == UI::kDrawTriangleStrip) out.push_back(c.transform.m[3][0]);
    }
    return out;
  }

  KIV::CEngine m_engine;
  CZL_Z2dManager* m_manager = nullptr;
  bool m_open = false;
};

}  // namespace movietest
