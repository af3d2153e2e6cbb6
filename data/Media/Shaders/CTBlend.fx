# Blends a layer over the composition target.
technique Normal 1
param g_Pass0_Texture
param g_v4MultiplyColor
param g_channelsSelector
param g_fFlipY
