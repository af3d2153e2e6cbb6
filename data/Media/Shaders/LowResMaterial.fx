# The low-resolution override material: one pass over the mesh's first texture and colours.
technique Generic 1
param g_Pass0_Texture
param g_v4Ambient
param g_v4Diffuse
