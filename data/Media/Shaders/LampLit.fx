# Surfaces the lamps light at night: drawn plainly (MainTechnique), or with the diffuse light of the
# lamps' cube map around the viewport (LightingFromTextureTechnique).
technique MainTechnique 1
technique LightingFromTextureTechnique 1
param g_mWorld
param g_DiffuseMap
# What the lit technique reads: the lamps' light entries, nearest first, and their diffuse cube map.
resource 0x62C89401
resource 0x083B39DA
