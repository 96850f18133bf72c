#pragma once
// The sliders' event numbers and listener interfaces. Each event is a command event
// whose type and id are the same fixed number, posted (queued) to the SliderCtrl, from
// where it reaches the handlers its owner bound on the control and then the control's
// parent.

#include <wx/event.h>
#include <wx/gdicmn.h>

#include <cstdint>

enum SliderEventId : int {
    // The value changed: integer 1 while a drag goes on, 0 when it ended or for a
    // click on the track.
    ID_SLIDER_VALUE_CHANGED = 11105,
    // The start or end marker moved: integer 1 during a drag, 0 at its release.
    ID_SLIDER_START_MARKER_MOVED = 11106,
    ID_SLIDER_END_MARKER_MOVED = 11107,
    // A marker was pressed (integer 0). Also the id of the thumb's and the control's
    // one-shot timers.
    ID_SLIDER_MARKER_PRESSED = 11108,
};

// The kinds of the thumb and the markers.
enum SliderKind : int {
    kSliderKindThumb = 11404,
    kSliderKindStartMarker = 11406,
    kSliderKindEndMarker = 11407,
};

// The event type of one of the numbers above, for Bind.
inline wxEventTypeTag<wxCommandEvent> SliderEventType(int id) {
    return wxEventTypeTag<wxCommandEvent>(id);
}

// Posts the slider event `id` with `value` as its integer to `target`.
void PostSliderEvent(wxEvtHandler* target, int id, int value);

// What a slider tells its action listener: three 8-byte slots.
struct SliderActionRecord {
    double dValue;       // on the control's value scale
    int32_t nX;          // the thumb's or the marker's x
    int32_t nY;          // 0 for a marker
    double dRangeValue;  // in range units (seconds for a time slider)
};
static_assert(sizeof(SliderActionRecord) == 24, "three 8-byte slots");

// Kinds of SliderActionRecord: the thumb, the start marker, the end marker.
enum SliderActionKind : int {
    kSliderActionThumb = 0,
    kSliderActionStart = 1,
    kSliderActionEnd = 2
};

class ISliderCtrlAction {
public:
    virtual ~ISliderCtrlAction() = default;
    virtual void OnSliderAction(const SliderActionRecord* record, int kind) = 0;
};

class ISliderButtonMouseAction {
public:
    virtual ~ISliderButtonMouseAction() = default;
    // The thumb's anchor moved to `anchor` (the parent's coordinates).
    virtual void OnThumbMoved(const wxPoint& anchor) = 0;
};

class SliderCaptureButton;

class ISliderCaptureButtonMouseAction {
public:
    virtual ~ISliderCaptureButtonMouseAction() = default;
    virtual void OnMarkerMoved(SliderCaptureButton* marker, double x) = 0;
};
