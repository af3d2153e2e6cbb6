# The cloud impostors: light scattered through the cloud from the sun, ambient from the ground and
# the sky; the alpha-only technique writes the clouds' cover at the far end of the depth range.
technique CloudScattering 1
technique AlphaOnly 1
param g_v4AmbientTerrain
param g_v4AmbientSky
param g_fScattering
param g_fBackScattering
param g_fBackScatteringFalloff
param g_sunMultiplier
param g_fExposure
param g_CloudAtlasSampler
