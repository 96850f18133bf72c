#pragma once
// The slide-show companion's notification object. The companion itself is not
// on this platform: the seam keeps the object the client hands over, so that
// the slide show's end reaches the frame once a companion exists.

class IVelPPTPresentationEvent {
public:
    virtual ~IVelPPTPresentationEvent() = default;
    // flag 0: the slide show ended by itself.
    virtual void OnSlideShowEnd(int flag) = 0;
};

// Hands the companion the object to notify (null: none); the object it held.
IVelPPTPresentationEvent* PPTP_SetNotifyEvent(IVelPPTPresentationEvent* event);
