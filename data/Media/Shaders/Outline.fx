# The outline pass: the alpha of the objects drawn into a half-size target, ringed by a 3x3 or 5x5
# kernel and tinted inside and on the ring.
technique Outline3x3 1
technique Outline5x5 1
param g_v4InsideColor
param g_v4OutlineColor
param g_fAlfaPow
param g_v2InverseSourceSize
param g_SourceTexture
param g_SourceSampler
