#include "platform/sound/sound_library_messages.h"

#include <alsa/asoundlib.h>
#include <dlfcn.h>

#include <mutex>

namespace v7::platform {

namespace {

void DropAlsaMessage(const char* /*file*/, int /*line*/, const char* /*function*/, int /*error*/,
                     const char* /*format*/, ...) {}

void DropJackMessage(const char* /*message*/) {}

using JackMessageSetter = void (*)(void (*)(const char*));

// The JACK client library is not linked here: when a library of the process
// (PortAudio) brought it in, its setters are found by name.
void QuietJack() {
    for (const char* name : {"jack_set_error_function", "jack_set_info_function"}) {
        if (void* setter = ::dlsym(RTLD_DEFAULT, name)) {
            reinterpret_cast<JackMessageSetter>(setter)(&DropJackMessage);
        }
    }
}

}  // namespace

void QuietSoundLibraries() {
    static std::once_flag once;
    std::call_once(once, [] {
        (void)snd_lib_error_set_handler(&DropAlsaMessage);  // always 0: no error to report
        QuietJack();
    });
}

}  // namespace v7::platform
