#pragma once
// A small spreadsheet writer for the attendance export: an Excel 97 (BIFF8)
// workbook of text cells inside an OLE2 compound file, the form every
// spreadsheet program reads as ".xls". Only what the export needs: a number
// of sheets, text cells by row and column, saving under a path.

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

class XlsWorkbook {
public:
    // BIFF8's own limits: rows and columns of a sheet, and the characters of a
    // cell text that fit one record (longer texts are cut there).
    static constexpr int kMaxRows = 65536;
    static constexpr int kMaxColumns = 256;
    static constexpr size_t kMaxCellChars = 4000;
    static constexpr int kMaxSheets = 64;

    // At least one sheet, at most kMaxSheets; sheet names "Sheet1", "Sheet2", ...
    explicit XlsWorkbook(int sheets);

    int GetSheetCount() const { return static_cast<int>(m_sheets.size()); }
    // False for a sheet, row or column outside the limits.
    bool SetText(int sheet, int row, int column, const std::u16string& text);

    // The workbook stream (the records, without the compound file around it).
    std::string BuildStream() const;
    // Writes the compound file to a temporary file beside `path` and renames
    // it over `path`, so a failed save leaves an existing file as it was.
    // False with `error` set when anything fails.
    bool Save(const std::string& path, std::string& error) const;

private:
    using Cells = std::map<std::pair<int, int>, std::u16string>;  // (row, column) -> text
    std::vector<Cells> m_sheets;
};

// UTF-8 text to the 2-byte units of a cell (invalid bytes become U+FFFD).
std::u16string XlsText(const std::string& utf8);
