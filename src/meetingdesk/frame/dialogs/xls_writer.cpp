#include "frame/dialogs/xls_writer.h"

#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-output-stdio.h>
#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-utils.h>

#include <algorithm>
#include <cstdio>
#include <unistd.h>

namespace {

void Put16(std::string& out, unsigned value) {
    out.push_back(static_cast<char>(value & 0xFF));
    out.push_back(static_cast<char>((value >> 8) & 0xFF));
}
void Put32(std::string& out, uint32_t value) {
    Put16(out, value & 0xFFFF);
    Put16(out, value >> 16);
}
void Record(std::string& out, unsigned type, const std::string& body) {
    Put16(out, type);
    Put16(out, static_cast<unsigned>(body.size()));
    out += body;
}
// A string with a 1-byte length (sheet and font names), always as 2-byte units.
std::string ShortString(const std::u16string& text) {
    std::string body;
    body.push_back(static_cast<char>(text.size()));
    body.push_back(1);
    for (char16_t unit : text) Put16(body, unit);
    return body;
}

std::string Bof(unsigned kind) {
    std::string body;
    Put16(body, 0x0600);      // BIFF8
    Put16(body, kind);        // 0x0005 workbook globals, 0x0010 worksheet
    Put16(body, 0x0DBB);      // build
    Put16(body, 0x07CC);      // year
    Put32(body, 0x000100C1);  // file history
    Put32(body, 0x00000406);  // lowest version that can read it
    return body;
}

constexpr unsigned kBof = 0x0809, kEof = 0x000A, kCodePage = 0x0042, kWindow1 = 0x003D,
                   kFont = 0x0031, kXf = 0x00E0, kStyle = 0x0293, kBoundSheet = 0x0085,
                   kDimensions = 0x0200, kWindow2 = 0x023E, kLabel = 0x0204;
// The cell format every text uses: the first one after the 15 style formats.
constexpr unsigned kCellXf = 15;

std::string Xf(bool style) {
    std::string body;
    Put16(body, 0);                                          // font
    Put16(body, 0);                                          // number format: General
    Put16(body, style ? 0xFFF5 : 0x0001);                    // locked; a style format has no parent
    body.push_back(0x20);                                    // bottom aligned
    body.push_back(0);                                       // rotation
    body.push_back(0);                                       // indent
    body.push_back(static_cast<char>(style ? 0x00 : 0xF8));  // attributes of its own
    Put32(body, 0);                                          // borders
    Put32(body, 0);                                          // border colours
    Put16(body, 0x20C0);                                     // pattern colours: automatic
    return body;
}

std::string Globals(const std::vector<uint32_t>& sheetOffsets, int sheets) {
    std::string out;
    Record(out, kBof, Bof(0x0005));
    std::string body;
    Put16(body, 1200);  // texts are UTF-16
    Record(out, kCodePage, body);
    body.clear();
    Put16(body, 0);
    Put16(body, 0);
    Put16(body, 0x3A5C);
    Put16(body, 0x23BE);
    Put16(body, 0x0038);
    Put16(body, 0);  // active sheet
    Put16(body, 0);
    Put16(body, 1);  // selected sheets
    Put16(body, 0x0258);
    Record(out, kWindow1, body);
    // Four fonts (the format counts them with index 4 left out).
    for (int i = 0; i < 4; ++i) {
        body.clear();
        Put16(body, 200);  // 10 pt
        Put16(body, 0);
        Put16(body, 0x7FFF);  // automatic colour
        Put16(body, 400);     // normal weight
        Put16(body, 0);
        body.push_back(0);
        body.push_back(0);
        body.push_back(0);
        body.push_back(0);
        body += ShortString(u"Arial");
        Record(out, kFont, body);
    }
    for (int i = 0; i < 15; ++i) Record(out, kXf, Xf(true));
    Record(out, kXf, Xf(false));
    body.clear();
    Put16(body, 0x8000);  // built-in style "Normal" on format 0
    body.push_back(0);
    body.push_back(static_cast<char>(0xFF));
    Record(out, kStyle, body);
    for (int i = 0; i < sheets; ++i) {
        body.clear();
        Put32(body, sheetOffsets.empty() ? 0 : sheetOffsets[static_cast<size_t>(i)]);
        body.push_back(0);  // visible
        body.push_back(0);  // worksheet
        std::u16string name = u"Sheet";
        for (char c : std::to_string(i + 1)) name.push_back(static_cast<char16_t>(c));
        body += ShortString(name);
        Record(out, kBoundSheet, body);
    }
    Record(out, kEof, std::string());
    return out;
}

}  // namespace

XlsWorkbook::XlsWorkbook(int sheets)
    : m_sheets(static_cast<size_t>(sheets < 1            ? 1
                                   : sheets > kMaxSheets ? kMaxSheets
                                                         : sheets)) {}

bool XlsWorkbook::SetText(int sheet, int row, int column, const std::u16string& text) {
    if (sheet < 0 || sheet >= GetSheetCount() || row < 0 || row >= kMaxRows || column < 0 ||
        column >= kMaxColumns)
        return false;
    m_sheets[static_cast<size_t>(sheet)][{row, column}] = text.substr(0, kMaxCellChars);
    return true;
}

std::string XlsWorkbook::BuildStream() const {
    const int sheets = GetSheetCount();
    std::vector<std::string> substreams;
    for (const Cells& cells : m_sheets) {
        std::string out;
        Record(out, kBof, Bof(0x0010));
        int rows = 0, columns = 0;
        for (const auto& cell : cells) {
            rows = std::max(rows, cell.first.first + 1);
            columns = std::max(columns, cell.first.second + 1);
        }
        std::string body;
        Put32(body, 0);
        Put32(body, static_cast<uint32_t>(rows));
        Put16(body, 0);
        Put16(body, static_cast<unsigned>(columns));
        Put16(body, 0);
        Record(out, kDimensions, body);
        body.clear();
        Put16(body, substreams.empty() ? 0x06B6 : 0x00B6);  // the first sheet is the selected one
        Put16(body, 0);
        Put16(body, 0);
        Put32(body, 0x40);
        Put16(body, 0);
        Put16(body, 0);
        Put32(body, 0);
        Record(out, kWindow2, body);
        for (const auto& cell : cells) {
            body.clear();
            Put16(body, static_cast<unsigned>(cell.first.first));
            Put16(body, static_cast<unsigned>(cell.first.second));
            Put16(body, kCellXf);
            Put16(body, static_cast<unsigned>(cell.second.size()));
            body.push_back(1);  // 2-byte units
            for (char16_t unit : cell.second) Put16(body, unit);
            Record(out, kLabel, body);
        }
        Record(out, kEof, std::string());
        substreams.push_back(std::move(out));
    }
    // The sheet offsets depend only on the globals' size, which they do not change.
    std::vector<uint32_t> offsets;
    uint32_t position = static_cast<uint32_t>(Globals({}, sheets).size());
    for (const std::string& substream : substreams) {
        offsets.push_back(position);
        position += static_cast<uint32_t>(substream.size());
    }
    std::string stream = Globals(offsets, sheets);
    for (const std::string& substream : substreams) stream += substream;
    return stream;
}

bool XlsWorkbook::Save(const std::string& path, std::string& error) const {
    const std::string stream = BuildStream();
    const std::string temporary = path + ".part";
    gsf_init();
    GError* gerror = nullptr;
    GsfOutput* sink = gsf_output_stdio_new(temporary.c_str(), &gerror);
    if (sink == nullptr) {
        error = gerror ? gerror->message : "cannot create the file";
        if (gerror) g_error_free(gerror);
        return false;
    }
    GsfOutfile* outfile = gsf_outfile_msole_new(sink);
    g_object_unref(sink);
    GsfOutput* workbook = gsf_outfile_new_child(outfile, "Workbook", FALSE);
    bool ok =
        workbook != nullptr &&
        gsf_output_write(workbook, stream.size(), reinterpret_cast<const guint8*>(stream.data()));
    if (workbook != nullptr) {
        ok = gsf_output_close(workbook) && ok;
        g_object_unref(workbook);
    }
    ok = gsf_output_close(GSF_OUTPUT(outfile)) && ok;
    const GError* closeError = gsf_output_error(GSF_OUTPUT(outfile));
    if (!ok) error = closeError ? closeError->message : "cannot write the file";
    g_object_unref(outfile);
    if (ok && std::rename(temporary.c_str(), path.c_str()) != 0) {
        ok = false;
        error = "cannot replace " + path;
    }
    if (!ok) ::unlink(temporary.c_str());
    return ok;
}

std::u16string XlsText(const std::string& utf8) {
    std::u16string out;
    size_t i = 0;
    while (i < utf8.size()) {
        const unsigned char lead = static_cast<unsigned char>(utf8[i]);
        uint32_t code = 0xFFFD;
        size_t length = 1;
        if (lead < 0x80) {
            code = lead;
        } else {
            size_t need = lead >= 0xF0 && lead < 0xF5   ? 3
                          : lead >= 0xE0                ? 2
                          : lead >= 0xC2 && lead < 0xE0 ? 1
                                                        : 0;
            if (lead >= 0xF5) need = 0;
            if (need > 0 && i + need < utf8.size() + 0) {
                uint32_t value = lead & (0x3F >> need);
                bool valid = true;
                for (size_t k = 1; k <= need; ++k) {
                    const unsigned char next = static_cast<unsigned char>(utf8[i + k]);
                    if ((next & 0xC0) != 0x80) {
                        valid = false;
                        break;
                    }
                    value = (value << 6) | (next & 0x3F);
                }
                const uint32_t lowest[] = {0, 0x80, 0x800, 0x10000};
                if (valid && value >= lowest[need] && value <= 0x10FFFF &&
                    (value < 0xD800 || value > 0xDFFF)) {
                    code = value;
                    length = need + 1;
                }
            }
        }
        if (code >= 0x10000) {
            code -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (code >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (code & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(code));
        }
        i += length;
    }
    return out;
}
