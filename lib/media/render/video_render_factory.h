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

// A program's own hold on the process-wide render manager, from start to exit: makes
// the manager on first use and starts it (its parking window made on the GUI thread),
// or raises its pool to `level` renderers when that is more than it keeps; the caller
// holds one reference afterwards. False when the GUI thread did not make the windows
// in time (the reference is held all the same).
bool StartVideoRenderManager(int level);
// Drops the reference StartVideoRenderManager gave; at zero the manager stops its
// recycle thread, destroys its renderers and windows and is deleted. Nothing when no
// manager exists.
void ReleaseVideoRenderManager();
// Shuts down the render registry's "VideoRender" entry; nothing in this engine
// makes one, so this finds nothing and returns.
void ReleaseRenderRegistry();
// How many times ReleaseRenderRegistry has run in this process.
int RenderRegistryReleases();
