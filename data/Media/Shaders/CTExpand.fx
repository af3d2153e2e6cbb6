# Spreads the covered texels of a projection outwards, two passes.
technique ExpandAlphaMask 2
technique Expand 1
param g_v2InverseTexture
param g_v4AlphaScaleOffset
param g_OriginalColorTexture
param g_OriginalMaskTexture
