#pragma once
// The frame model's texts for the local video: the bit rate as the capture
// menu names it and the line the frame shows beside the local user's name.

#include <wx/string.h>

// 0: the translated "auto"; the menu's rates 32 to 768 as the number; 1024,
// 1228, 1538, 2048 as "1M", "1.2M", "1.5M", "2M"; anything else "Auto".
wxString BitRateText(int kbps);

// "<width>x<height> " followed by BitRateText and its unit: "kbps" up to 1023,
// "bps" above (the text then already carries the M), e.g. "640x480 1.5Mbps".
wxString SelfVideoInfoText(int width, int height, int kbps);
