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

-- The menu rider, once the menus' 3D world and the animation resource are loaded. The world joins
-- the engine's worlds after this script has run ("MenuWorld/WorldRunning", raised on this thread):
-- the rider is started then, and at once when the world already runs.
local loaded, failure = pcall(dofile, "data/graphic/scripts/MenuRider.lua")
local function startMenuRider()
  if not loaded then return nil, failure end
  return MenuRider.startFromResources()
end
local function reportMenuRider(rider, reason)
  print(rider ~= nil and "menu rider: animated" or ("menu rider: not started (" .. tostring(reason) .. ")"))
end
reportMenuRider(startMenuRider())
-- Kept referenced: the subscription lasts as long as its handle.
-- Each menu world that joins is a new one (the menus' set is applied again after a race): the rider
-- of a world that went is let go and the new world's rider started.
menuRiderSubscription = Event.subscribe("MenuWorld/WorldRunning", function()
  if loaded and MenuRider.actor ~= nil then
    MenuRider.actor:terminate()
    MenuRider.actor = nil
  end
  reportMenuRider(startMenuRider())
end, true)

-- The player's own rider, built again whenever his pages change his looks.
local previewLoaded, previewFailure = pcall(dofile, "data/graphic/scripts/CustomRiderPreview.lua")
if not previewLoaded then print("custom rider preview: not available (" .. tostring(previewFailure) .. ")") end
customRiderSubscription = Event.subscribe("CutScene/CustomRider/RiderChanged", function()
  if previewLoaded then CustomRiderPreview.show() end
end, true)

-- The race camera in use whenever the race's state changes (start lights, race, finish ...): the
-- race functions of Resource3dModule answer only while a race with its cameras runs. The cameras
-- take their first camera on the race's first shown frame, when they publish the vehicle they
-- follow; the race's state changes before it (its first state, entered while it loads, and those
-- of its first step) have no camera to tell of and are not asked about.
local function raceCamerasRun()
  local ok, count = pcall(Metadata.getNumResults, "Physics.Vehicles.Highlighed")
  return ok and type(count) == "number" and count > 0
end
raceCameraSubscription = Event.subscribe("Race/FSM/StateChanged", function()
  if not raceCamerasRun() then return end
  local index = Resource3dModule.getRaceCamera()
  if index ~= nil then print("race state changed; the race camera in use is camera " .. index) end
end, true)

-- What the race needs besides its track, its sounds and its riders' bikes and looks: asked for by
-- the race's loading with its other resources. The riders' animation project animates every rider
-- of the race as it does the menu rider.
function getParamsForRace()
  return {
    { resourceType = "AnimKitResource", resourceParams = {} },
  }
end
