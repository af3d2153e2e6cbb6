-- Graphic start-up: run once when the 3D resources are initialised, with the libraries
-- Gmath, Metadata, Event, GfxKiv, ResourceManager, AnimKit and Resource3dModule open.

-- The menus' 3D world is shown as soon as it is loaded (nothing happens while it is not).
Resource3dModule.enableMenuWorld(true)

-- The graphic lists the scripts read (library GfxKiv): what the team and bike lists hold.
local function countGraphicEntities(kind)
  local count = 0
  for _ in GfxKiv.getIteratorFor(GfxKiv.getTable(kind)) do count = count + 1 end
  return count
end
print("graphic lists: " .. countGraphicEntities("Team") .. " team(s), " .. countGraphicEntities("Vehicle") .. " bike(s)")

-- The menu rider, once the menus' 3D world and the animation resource are loaded.
local loaded, failure = pcall(dofile, "data/graphic/scripts/MenuRider.lua")
local menuRider, reason = nil, failure
if loaded then menuRider, reason = MenuRider.startFromResources() end
print(menuRider ~= nil and "menu rider: animated" or ("menu rider: not started (" .. tostring(reason) .. ")"))
