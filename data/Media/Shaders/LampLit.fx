# Surfaces the lamps light at night: drawn plainly (MainTechnique), or with the diffuse light of the
# lamps' cube map around the viewport (LightingFromTextureTechnique).
technique MainTechnique 1
technique LightingFromTextureTechnique 1
param g_mWorld
param g_DiffuseMap
