#pragma once
// How the rest of the engine gets renderers: CreateVideoRender starts the
// render manager on first use and asks it for a renderer of a type, falling back
// to OpenGL and then cairo; DestroyVideoRender hands one back. Each holds a
// manager reference only for its own call.

class IVideoRenderBase;

// Types 1-5 (3 is served as 5); 6 and unknown types (with a debugger line) take
// 5, then 1. Null when no renderer can be had, or when the manager has not
// started within 5 s.
IVideoRenderBase* CreateVideoRender(int type);
void DestroyVideoRender(IVideoRenderBase* renderer);
// Shuts down the render registry's "VideoRender" entry; nothing in this engine
// makes one, so this finds nothing and returns.
void ReleaseRenderRegistry();
// How many times ReleaseRenderRegistry has run in this process.
int RenderRegistryReleases();
