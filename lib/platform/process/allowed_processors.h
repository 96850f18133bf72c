#pragma once
// How many processors this process may run on: its affinity mask (as taskset or
// a container's cpuset leave it), not the machine's count.

namespace v7::platform {

// The processors in the calling thread's affinity mask; the online count when
// the mask cannot be read; at least 1.
int AllowedProcessorCount();

}  // namespace v7::platform
