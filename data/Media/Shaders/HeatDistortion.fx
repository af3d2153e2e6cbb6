# The heat shimmer: a quad at each heat source bends the scene copied under it by two scrolling
# noises, shaped by the source's mask.
technique HeatDistortion 1
param g_mWorld
param g_NoiseTexture01
param g_NoiseTexture02
param g_MaskTexture
param g_fSpeed
param g_v2Scale
param g_fTime
param g_fStrength
param g_SceneTexture
