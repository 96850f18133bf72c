#include "conference_engine/notification_receiver.h"

void AbsNotificationReceiver::OnLiveBufferFull(unsigned long /*value*/) { ++m_ulLiveBufferFull; }

unsigned long AbsNotificationReceiver::LiveBufferFullCount() const {
    return m_ulLiveBufferFull.load();
}
