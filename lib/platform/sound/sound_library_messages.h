#pragma once
// The sound libraries print their own complaints on standard error: ALSA a
// dozen lines per device it cannot find ("cannot find card '0'", "Unknown PCM
// default"), the JACK client that PortAudio brings along a few about a server
// that is not running. Each program says in its log, in one line, what it
// makes of a missing device instead. Called before the first use of ALSA or
// PortAudio; once is enough, more calls do nothing.

namespace v7::platform {

void QuietSoundLibraries();

}  // namespace v7::platform
