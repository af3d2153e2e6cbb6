-- Graphic start-up: run once when the 3D resources are initialised, with the libraries
-- Gmath, Metadata, Event, GfxKiv, ResourceManager and Resource3dModule open.

-- The menus' 3D world is shown as soon as it is loaded (nothing happens while it is not).
Resource3dModule.enableMenuWorld(true)

-- The graphic lists the scripts read (library GfxKiv): what the team and bike lists hold.
local function countGraphicEntities(kind)
  local count = 0
  for _ in GfxKiv.getIteratorFor(GfxKiv.getTable(kind)) do count = count + 1 end
  return count
end
print("graphic lists: " .. countGraphicEntities("Team") .. " team(s), " .. countGraphicEntities("Vehicle") .. " bike(s)")
