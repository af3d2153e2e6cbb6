# The terrain height map built on the processor: each frame's working texture of height samples is
# turned into the "HeightMap" target (heights and normals), with ruts (NormalsGenPhy) or without.
technique NormalsGenPhy 1
technique NormalsGenPhyNoDeform 1
param g_mWorld
param g_HeightMapRunTimeSampler
param g_HeightMapRunTimeTxSizeInvSize
param g_HeightMapRunTimeStartAndRange
param g_HeightMapRunTimeRectWS
param g_HeightMapNormalStrength
