#include "ui_logic_layer/frame_model.h"

#include <wx/intl.h>

wxString BitRateText(int kbps) {
    switch (kbps) {
        case 0: return wxGetTranslation("auto");
        case 32: case 64: case 96: case 128: case 192: case 256: case 384: case 512: case 768:
            return wxString::Format("%d", kbps);
        case 1024: return "1M";
        case 1228: return "1.2M";
        case 1538: return "1.5M";
        case 2048: return "2M";
        default: return "Auto";
    }
}

wxString SelfVideoInfoText(int width, int height, int kbps) {
    return wxString::Format("%dx%d ", width, height) + BitRateText(kbps) + (kbps <= 1023 ? "kbps" : "bps");
}
