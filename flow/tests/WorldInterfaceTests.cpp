// The movie worlds of the application: a render world of the engine seen through its camera, and a
// render texture of the movie player's 2D manager with the camera kept for it; the player keeps them
// by name.
#include <gtest/gtest.h>

#include <cstdio>

#include "flow/worlds/WorldInterfaces.h"
#include "kiv/engine/Engine.h"
#include "kiv/render/Camera.h"
#include "kiv/render/RenderDevice.h"
#include "kiv/render/World.h"
#include "movieplayer/player/ZL_Z2dManager.h"
#include "movieplayer/player/ZL_ZPlayer.h"

namespace {

TEST(WorldInterfaces, AUIWorldShowsTheEnginesWorldOfItsNameThroughItsCamera) {
  KIV::CEngine engine;
  auto* world = KIV::NewObject<KIV::CWorld>("MenuWorld");
  auto* camera = KIV::NewObject<KIV::CCamera>(CZL_Z2dManager::kCameraClassId);
  camera->SetProjPerspectiveDeg(60.0f, 16.0f / 9.0f, 0.1f, 100.0f);
  world->SetCurrentCamera(camera);
  ASSERT_TRUE(engine.AddWorld(world));

  UIWorldInterface menu(&engine, CObjectId("MenuWorld"));
  EXPECT_EQ(menu.GetWorld(), world);
  EXPECT_EQ(menu.GetRenderTexture(), nullptr);
  const KIV::GMatrix projection = menu.GetProjectionMatrix();
  EXPECT_FALSE(camera->IsProjMatrixDirty());
  EXPECT_FLOAT_EQ(projection.m[0][0], camera->GetProjMatrix()[0]);
  EXPECT_NE(projection.m[0][0], 1.0f);
  // A name the engine has no world of: no world, identity matrices.
  UIWorldInterface game(&engine, CObjectId("GameWorld"));
  EXPECT_EQ(game.GetWorld(), nullptr);
  EXPECT_FLOAT_EQ(game.GetProjectionMatrix().m[0][0], 1.0f);
  EXPECT_FLOAT_EQ(game.GetViewMatrix().m[3][2], 0.0f);

  engine.RemoveWorld(world);
  KIV::SafeRelease(camera);
  KIV::SafeRelease(world);
}

TEST(WorldInterfaces, ARenderTextureWorldBorrowsATextureAndItsCameraFromThe2dManager) {
  CZL_ZPlayer player(nullptr);
  CZL_Z2dManager* manager = player.Get2dManager();
  ASSERT_NE(manager, nullptr);
  const CObjectId id("gauge");
  auto* gauge = new RTWorldInterface(manager, id);
  KIV::ITexture* texture = gauge->GetRenderTexture();
  ASSERT_NE(texture, nullptr);
  EXPECT_EQ(texture->GetWidth(), RTWorldInterface::kWidth);
  EXPECT_EQ(texture->GetHeight(), RTWorldInterface::kHeight);
  char name[48];
  std::snprintf(name, sizeof name, "RT_Name_%d%d", static_cast<int>(static_cast<KIV::uint32>(id.ToUInt64() >> 32)),
                static_cast<int>(static_cast<KIV::uint32>(id.ToUInt64())));
  EXPECT_STREQ(gauge->GetTextureName(), name);
  EXPECT_EQ(gauge->GetCamera(), manager->GetRenderTargetCamera(texture));
  EXPECT_FALSE(gauge->OwnsCamera());
  EXPECT_EQ(gauge->GetWorld(), nullptr);

  // The player keeps the world by its name; a second world of that name is refused.
  ASSERT_TRUE(player.RegisterWorldInterface(id, gauge));
  RTWorldInterface other(manager, CObjectId("gauge1"));
  EXPECT_FALSE(player.RegisterWorldInterface(id, &other));
  EXPECT_EQ(player.FindRenderTarget(id), gauge);
  EXPECT_EQ(player.FindRenderTarget(CObjectId("gauge2")), nullptr);
  EXPECT_EQ(player.GetWorldInterfaceCount(), 1);
  // Without a 2D manager there is no texture, and the world makes a camera of its own.
  RTWorldInterface alone(nullptr, CObjectId("gauge3"));
  EXPECT_EQ(alone.GetRenderTexture(), nullptr);
  ASSERT_NE(alone.GetCamera(), nullptr);
  EXPECT_TRUE(alone.OwnsCamera());
  EXPECT_FLOAT_EQ(alone.GetViewMatrix().m[0][0], 1.0f);
}

}  // namespace
