# The generic effect of objects the game builds itself (tyre tracks, furrows): one texture drawn with
# the vertices' colours, its normal maps for the lit ground.
technique TexturedVertexColor 1
param DiffuseMap
param NormalMap
param NormalMap2
