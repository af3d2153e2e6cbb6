# The wheels' stencil occlusion: the wheel shapes drawn into the stencil against the scene depth, so
# that the particles and the mud behind a wheel are kept out of it; "Env_HDR" for the environment views.
technique Generic_Front 1
technique Env_HDR 1
param g_BaseTexture
param g_DepthSamplerAsStencilSampler
param g_mWorldViewProj
