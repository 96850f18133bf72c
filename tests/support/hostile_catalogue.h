#pragma once
// A program folder's catalogue as someone on the network path would write it: every
// translation of a text that holds a conversion ("%s", "%d") asks for other arguments (24
// strings, a "%n" that writes, a number where a string goes), compiled by msgfmt at test
// time from a catalogue of the checkout. The other translations are kept, so that a test
// sees the catalogue itself still taken.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace v7test {

namespace detail {

// The quoted pieces of a .po keyword's value, as written (escapes kept).
inline std::string PoValue(const std::string& line) {
    const std::size_t open = line.find('"');
    const std::size_t close = line.rfind('"');
    return open == std::string::npos || close <= open ? std::string()
                                                      : line.substr(open + 1, close - open - 1);
}

inline std::string PoUnescape(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\' || i + 1 == text.size()) {
            out += text[i];
            continue;
        }
        const char next = text[++i];
        out += next == 'n' ? '\n' : next == 't' ? '\t' : next;
    }
    return out;
}

inline bool HasConversion(const std::string& text) {
    for (std::size_t at = text.find('%'); at != std::string::npos; at = text.find('%', at + 2)) {
        if (at + 1 < text.size() && text[at + 1] != '%') return true;
    }
    return false;
}

struct PoEntry {
    std::string strContext;
    std::string strId;
    std::string strPlural;
    std::vector<std::string> translations;  // msgstr, or msgstr[0], msgstr[1]...
};

inline std::vector<PoEntry> ReadPo(const std::string& text) {
    std::vector<PoEntry> entries;
    std::istringstream in(text);
    std::string line;
    std::string* last = nullptr;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        if (line[0] == '"') {
            if (last != nullptr) *last += PoValue(line);
            continue;
        }
        if (line.rfind("msgctxt", 0) == 0 || line.rfind("msgid ", 0) == 0) {
            if (entries.empty() || !entries.back().translations.empty()) entries.emplace_back();
        }
        PoEntry& entry = entries.back();
        if (line.rfind("msgctxt", 0) == 0) {
            last = &(entry.strContext = PoValue(line));
        } else if (line.rfind("msgid_plural", 0) == 0) {
            last = &(entry.strPlural = PoValue(line));
        } else if (line.rfind("msgid ", 0) == 0) {
            last = &(entry.strId = PoValue(line));
        } else if (line.rfind("msgstr", 0) == 0) {
            entry.translations.push_back(PoValue(line));
            last = &entry.translations.back();
        }
    }
    return entries;
}

}  // namespace detail

// The hostile translations, in turn.
inline const char* HostileTranslation(std::size_t index) {
    static const char* const kTranslations[] = {
        "%s%s%s%s%s%s%s%s%s%s%s%s%s%s%s%s%s%s%s%s%s%s%s%s",
        "%n%s",
        "%d %d %f",
    };
    return kTranslations[index % 3];
}

// Writes `langDir`/`lang`/`domain`.mo from the .po text `source` with every translation
// of a format made hostile; false when msgfmt failed. `formats` gets those originals (as
// the program looks them up), `kept` the originals whose own translations stayed.
inline bool WriteHostileCatalogue(const std::string& source, const std::string& langDir,
                                  const std::string& lang, const std::string& domain,
                                  std::vector<std::string>* formats,
                                  std::vector<std::string>* kept = nullptr) {
    std::ostringstream po;
    std::size_t hostile = 0;
    for (detail::PoEntry& entry : detail::ReadPo(source)) {
        if (!entry.strId.empty() &&
            (detail::HasConversion(entry.strId) || detail::HasConversion(entry.strPlural))) {
            for (std::string& translation : entry.translations)
                translation = HostileTranslation(hostile++);
            if (formats != nullptr) formats->push_back(detail::PoUnescape(entry.strId));
        } else if (kept != nullptr && !entry.strId.empty() && entry.strContext.empty() &&
                   entry.strPlural.empty() && !entry.translations.empty() &&
                   entry.translations[0] != entry.strId) {
            kept->push_back(detail::PoUnescape(entry.strId));
        }
        if (!entry.strContext.empty()) po << "msgctxt \"" << entry.strContext << "\"\n";
        po << "msgid \"" << entry.strId << "\"\n";
        if (!entry.strPlural.empty()) po << "msgid_plural \"" << entry.strPlural << "\"\n";
        for (std::size_t i = 0; i < entry.translations.size(); ++i) {
            po << (entry.strPlural.empty() ? std::string("msgstr")
                                           : "msgstr[" + std::to_string(i) + "]")
               << " \"" << entry.translations[i] << "\"\n";
        }
        po << "\n";
    }
    const std::string folder = langDir + "/" + lang;
    std::filesystem::create_directories(folder);
    const std::string poPath = folder + "/" + domain + ".po";
    std::ofstream(poPath) << po.str();
    const std::string command = "msgfmt -o '" + folder + "/" + domain + ".mo' '" + poPath + "'";
    return std::system(command.c_str()) == 0;
}

inline std::string ReadSourcePo(const std::string& path) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace v7test
