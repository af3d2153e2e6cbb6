# Grass blades: lit with the cascaded shadow map near the camera ("Grass"), without it beyond the
# grass pass's shadow radius ("Grass_NoShadows").
technique Grass 1
technique Grass_NoShadows 1
param g_mWorld
param g_DiffuseMap
param g_ShadowMap
param g_fGrassWind
