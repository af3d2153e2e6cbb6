-- The rider on show in the menus: the sample rider's animation project ("Rider" of the
-- "AnimKitResource") animates the menu scene's "MenuRider" object, riding on the spot, his left hand
-- reaching for the "MenuRiderHandle" object. Run by the graphic start-up script.

MenuRider = MenuRider or {}

-- The menu world (a world or its name) and the animation resource: the actor is made, initialised
-- and given its parameters. Nil and the reason when something it needs is missing.
function MenuRider.start(world, animKit)
  if MenuRider.actor ~= nil then return MenuRider.actor end
  local rider = Gworld.findObject(world, "MenuRider")
  if rider == nil then return nil, "no \"MenuRider\" object in the menu world" end
  local actor = AnimKit.createAnimKitObject3d(rider, animKit, "Rider")
  actor:initialize()
  actor:setProperty("Speed", 8)
  local handle = Gworld.findObject(world, "MenuRiderHandle")
  if handle ~= nil then actor:bindObject3dPosWithInput(handle, "LeftHandlePosition") end
  MenuRider.actor = actor
  return actor
end

-- The same with the menus' world "MenuWorld" of the engine and the animation resource of the
-- applied resource sets.
function MenuRider.startFromResources()
  if AnimKit == nil then return nil, "no \"AnimKit\" library" end
  local kit = ResourceManager.getResource("AnimKitResource")
  if kit == nil then return nil, "the animation resource is not loaded" end
  -- Gworld raises an error for a world the engine does not run.
  local running = pcall(Gworld.getObjectCount, "MenuWorld")
  if not running then return nil, "the menu world is not running" end
  return MenuRider.start("MenuWorld", kit)
end
