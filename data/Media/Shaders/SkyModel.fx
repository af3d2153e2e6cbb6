# The sky dome: the in-scattering texture looked up by the view height, the sun disc and its corona
# added on top; the twin technique writes the HDR-encoded colour.
technique SkyGradient 1
technique SkyGradientHDR 1
param g_v2SkyAndSunWeightForAlphaChannel
param g_fExposure
param g_sunFalloff
param g_sunSizeParam
param g_sunMultiplier
param g_SunColor
param g_CoronaColor
param g_verticalTexCoordShift
param g_verticalTexCoordScale
param g_vCameraPosition
param g_InscatterTexture
param g_InscatterSampler
