#include "controls/skin_pictures.h"

#include <wx/filename.h>
#include <wx/image.h>
#include <wx/log.h>

#include <cstdlib>
#include <functional>

#include "v7_common/program_dir.h"

namespace {

struct Rgb {
    unsigned char r, g, b;
};

// A picture drawn point by point: `paint` gives each point's colour and whether it is
// opaque.
wxBitmap Draw(int width, int height, const std::function<bool(int x, int y, Rgb& colour)>& paint) {
    wxImage image(width, height);
    image.InitAlpha();
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            Rgb colour{0, 0, 0};
            const bool opaque = paint(x, y, colour);
            image.SetRGB(x, y, colour.r, colour.g, colour.b);
            image.SetAlpha(x, y, opaque ? 255 : 0);
        }
    }
    return wxBitmap(image);
}

// The symbols of the button strips, on a 22 x 22 frame.
enum class Symbol {
    kPlay,
    kPause,
    kStop,
    kPrevious,
    kNext,
    kMute,
    kUnmute,
    kPlayAll,
    kStart,
    kEnd,
    kNew,
    kDelete
};

bool InSymbol(Symbol symbol, int x, int y) {
    const int dy = std::abs(y - 11);
    switch (symbol) {
        case Symbol::kPlay:
            return x >= 8 && x <= 16 && dy <= (16 - x) * 6 / 8;
        case Symbol::kPause:
            return y >= 5 && y <= 16 && ((x >= 7 && x <= 9) || (x >= 13 && x <= 15));
        case Symbol::kStop:
            return x >= 6 && x <= 15 && y >= 6 && y <= 15;
        case Symbol::kPrevious:
            return y >= 6 && y <= 16 &&
                   ((x >= 5 && x <= 6) || (x >= 8 && x <= 16 && dy <= (x - 8) * 5 / 8));
        case Symbol::kNext:
            return y >= 6 && y <= 16 &&
                   ((x >= 15 && x <= 16) || (x >= 5 && x <= 13 && dy <= (13 - x) * 5 / 8));
        case Symbol::kPlayAll:
            // Play over a bar: play what is marked.
            return (x >= 8 && x <= 16 && y <= 14 && std::abs(y - 9) <= (16 - x) * 5 / 8) ||
                   (y >= 16 && y <= 17 && x >= 5 && x <= 16);
        case Symbol::kStart:
            // A bracket opening to the right.
            return (x >= 7 && x <= 8 && y >= 5 && y <= 16) ||
                   ((y == 5 || y == 6 || y == 15 || y == 16) && x >= 7 && x <= 13);
        case Symbol::kEnd:
            return (x >= 13 && x <= 14 && y >= 5 && y <= 16) ||
                   ((y == 5 || y == 6 || y == 15 || y == 16) && x >= 8 && x <= 14);
        case Symbol::kNew:
            // A plus, on a 24-pixel frame.
            return (x >= 11 && x <= 12 && y >= 6 && y <= 17) ||
                   (y >= 11 && y <= 12 && x >= 6 && x <= 17);
        case Symbol::kDelete:
            return y >= 11 && y <= 12 && x >= 6 && x <= 17;
        case Symbol::kMute:
        case Symbol::kUnmute: {
            const bool speaker =
                (x >= 4 && x <= 7 && dy <= 2) || (x >= 8 && x <= 11 && dy <= x - 5);
            if (symbol == Symbol::kMute) {
                const int rx = x - 11;
                const int d2 = rx * rx + (y - 11) * (y - 11);
                return speaker || (rx > 1 && ((d2 >= 9 && d2 <= 14) || (d2 >= 30 && d2 <= 38)));
            }
            const bool cross = x >= 13 && x <= 19 && (x - 13 == y - 8 || x - 13 == 14 - y);
            return speaker || cross;
        }
    }
    return false;
}

// Four frames: normal (light grey symbol), pressed (white on a darker plate), hover
// (white on a lighter plate), disabled (dark grey symbol).
wxBitmap ButtonStrip(Symbol symbol, int side = 22) {
    return Draw(4 * side, side, [symbol, side](int x, int y, Rgb& c) {
        const int frame = x / side;
        const int fx = x % side;
        const bool plate = fx >= 1 && fx <= side - 2 && y >= 1 && y <= side - 2;
        if (InSymbol(symbol, fx, y)) {
            static const Rgb kSymbol[4] = {
                {204, 204, 204}, {255, 255, 255}, {255, 255, 255}, {96, 96, 96}};
            c = kSymbol[frame];
            return true;
        }
        static const Rgb kPlate[4] = {{48, 48, 48}, {24, 24, 24}, {80, 80, 80}, {48, 48, 48}};
        c = kPlate[frame];
        return plate;
    });
}

// A thumb: a rounded block with a lighter middle band.
wxBitmap Thumb(int width, int height, Rgb edge, Rgb middle) {
    return Draw(width, height, [=](int x, int y, Rgb& c) {
        const bool corner = (x == 0 || x == width - 1) && (y == 0 || y == height - 1);
        c = (y >= 2 && y <= height - 3 && x >= 1 && x <= width - 2) ? middle : edge;
        return !corner;
    });
}
wxBitmap Thumb(int width, Rgb edge, Rgb middle) { return Thumb(width, 7, edge, middle); }

wxBitmap Band(int width, int height, Rgb top, Rgb bottom) {
    return Draw(width, height, [=](int, int y, Rgb& c) {
        c = y < 2 ? top : bottom;
        return true;
    });
}
wxBitmap Band(int width, Rgb top, Rgb bottom) { return Band(width, 5, top, bottom); }

void EnsurePngHandler() {
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
}

}  // namespace

wxString PlayerSkinFolder() {
    wxFileName folder = wxFileName::DirName(wxString::FromUTF8(v7::common::GetProgramDir()));
    folder.AppendDir("skin");
    folder.AppendDir("images");
    folder.AppendDir("player");
    return folder.GetPath();
}

wxBitmap BuiltInPlayerImage(const wxString& name) {
    if (name == "btn_preview_play.png") return ButtonStrip(Symbol::kPlay);
    if (name == "btn_preview_pause.png") return ButtonStrip(Symbol::kPause);
    if (name == "btn_preview_stop.png") return ButtonStrip(Symbol::kStop);
    if (name == "btn_previewbar_previous.png") return ButtonStrip(Symbol::kPrevious);
    if (name == "btn_previewbar_next.png") return ButtonStrip(Symbol::kNext);
    if (name == "btn_preview_mute.png") return ButtonStrip(Symbol::kMute);
    if (name == "btn_preview_unmute.png") return ButtonStrip(Symbol::kUnmute);
    if (name == "btn_previewbar_playall.png") return ButtonStrip(Symbol::kPlayAll);
    if (name == "btn_previewbar_start.png") return ButtonStrip(Symbol::kStart);
    if (name == "btn_previewbar_end.png") return ButtonStrip(Symbol::kEnd);
    if (name == "btn_toolbar_new.png") return ButtonStrip(Symbol::kNew, 24);
    if (name == "btn_toolbar_del.png") return ButtonStrip(Symbol::kDelete, 24);
    if (name == "sliderlinebtn.png") return Thumb(7, 12, {150, 150, 150}, {235, 235, 235});
    if (name == "sliderblock_progress_bg_gone.png")
        return Band(5, 5, {120, 120, 120}, {120, 120, 120});
    if (name == "sliderblock_t.png") return Thumb(21, {150, 150, 150}, {235, 235, 235});
    if (name == "sliderblock_t_p.png") return Thumb(21, {60, 120, 200}, {170, 210, 250});
    if (name == "sliderblock_volume_t.png") return Thumb(10, {150, 150, 150}, {235, 235, 235});
    if (name == "sliderline.png") return Band(475, {90, 170, 240}, {40, 120, 200});
    if (name == "sliderlineback.png") return Band(473, {70, 70, 70}, {110, 110, 110});
    return wxBitmap();
}

wxBitmap LoadPlayerImage(const wxString& name) {
    const wxBitmap builtIn = BuiltInPlayerImage(name);
    if (!builtIn.IsOk()) return builtIn;
    const wxFileName file(PlayerSkinFolder(), name);
    if (file.FileExists()) {
        EnsurePngHandler();
        wxLogNull quiet;  // a damaged file falls back to the built-in picture
        wxImage image;
        if (image.LoadFile(file.GetFullPath(), wxBITMAP_TYPE_PNG) && image.IsOk())
            return wxBitmap(image);
    }
    return builtIn;
}

wxBitmap LoadSliderImage(const wxString& name) { return LoadPlayerImage(name); }

wxBitmap StripFrame(const wxBitmap& strip, int index) {
    if (!strip.IsOk() || index < 0 || index > 3) return wxBitmap();
    const int width = strip.GetWidth() / 4;
    if (width < 1) return wxBitmap();
    return strip.GetSubBitmap(wxRect(index * width, 0, width, strip.GetHeight()));
}
