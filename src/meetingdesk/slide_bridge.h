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

// Moves and resizes the running slide show into the screen rectangle; the
// size the show really uses comes back through width and height (0 x 0 and
// false when no show runs).
bool PPTP_PosChange(int top, int left, int width, int height, int* outWidth, int* outHeight, bool fullScreen);
