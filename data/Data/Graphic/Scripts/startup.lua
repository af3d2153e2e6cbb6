-- Graphic start-up: run once when the 3D resources are initialised, with the libraries
-- Gmath, Metadata, Event, ResourceManager and Resource3dModule open.

-- The menus' 3D world is shown as soon as it is loaded (nothing happens while it is not).
Resource3dModule.enableMenuWorld(true)
