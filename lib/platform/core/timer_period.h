#pragma once
// The system timer's resolution for the conference client. Linux timers are
// fine-grained already, so there is nothing to ask for: the period is 1 ms and
// beginning and ending it do nothing.

namespace v7::platform {

inline int BeginTimerPeriod() { return 1; }
inline void EndTimerPeriod(int /*period*/) {}

}  // namespace v7::platform
