# Projection of a layer picture into the texture space of the rider's meshes.
technique Generic_border 1
technique Generic_tileU 1
technique Generic_tileV 1
technique Generic_tileUV 1
technique ConstAlphaAsMask 1
param g_v2TexHalfpixel
param g_v4MultiplyColor
param g_v4AlphaScaleOffset
param g_channelsSelector
param g_Pass0_Mask
