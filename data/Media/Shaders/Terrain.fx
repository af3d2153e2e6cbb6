# The tessellated terrain: flat patches (MainTechnique), patches displaced by the terrain's height map
# (DisplaceTechnique) and by the run-time height map around the camera, with normals from its
# samples or from the normal map (DisplaceRTTechniqueOpt, DisplaceRTTechniqueOptNMapPS).
technique MainTechnique 1
technique DisplaceTechnique 1
technique DisplaceRTTechniqueOpt 1
technique DisplaceRTTechniqueOptNMapPS 1
param g_mWorld
param g_DiffuseMap
param g_HeightMapSampler
param g_HeightMapRunTimeSampler
param g_HeightMapRunTimeStartAndRange
