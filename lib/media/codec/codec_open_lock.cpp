#include "media/codec/codec_open_lock.h"

std::mutex& CodecOpenLock() {
    // Never destroyed: a coder freed by a static destructor at exit may still take it.
    static std::mutex* const lock = new std::mutex;
    return *lock;
}
