#pragma once
// The wait-for-first-frame flags of the two pane commands: the frame's render command
// (RenderVideoCommand) and the video trim dialog's (RenderVideoTrimCommand). While its
// flag is set, a command drops (and deletes the RenderCommandData of) every pane event
// whose tag is not "1"; the first event tagged "1" clears the flag and is handled. A video
// play thread raises both when it is asked to stop, so that no stale picture of a stopping
// thread is drawn after the threads were built again. The commands read and clear them;
// they keep no flags of their own.

#include <atomic>

std::atomic<bool>& RenderVideoWaitForFirstFrame();
std::atomic<bool>& RenderVideoTrimWaitForFirstFrame();
