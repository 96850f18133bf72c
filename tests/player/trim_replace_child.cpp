// Replaces media by their trimmed copies over and over until it is killed: for each round,
// every medium's copy is made from the other of its two versions (argv: pairs of a medium
// and its other version), then MediaReplacement renames them over the media and commits.
// The parent kills it at moments of its choosing and checks that every medium is one of
// its two versions, whole.
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "trim/media_replacement.h"

namespace {

bool Copy(const std::string& from, const std::string& to) {
    std::ifstream in(from, std::ios::binary);
    std::ofstream out(to, std::ios::binary | std::ios::trunc);
    out << in.rdbuf();
    return bool(out);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3 || (argc - 1) % 2 != 0) {
        std::fprintf(stderr, "usage: trim_replace_child MEDIUM OTHER [MEDIUM OTHER ...]\n");
        return 2;
    }
    std::vector<std::string> media;
    std::vector<std::string> others;
    for (int i = 1; i < argc; i += 2) {
        media.push_back(argv[i]);
        others.push_back(argv[i + 1]);
    }
    std::printf("ready\n");
    std::fflush(stdout);
    for (;;) {
        for (size_t i = 0; i < media.size(); ++i) {
            // The medium's current bytes become the other version for the next round.
            const std::string copy = player::MediaReplacement::CopyPath(media[i]);
            if (!Copy(others[i], copy)) return 1;
            if (!Copy(media[i], others[i] + ".next")) return 1;
        }
        player::MediaReplacement replacement;
        std::string why;
        if (!replacement.Replace(media, &why)) {
            std::fprintf(stderr, "%s\n", why.c_str());
            return 1;
        }
        replacement.Commit();
        for (const std::string& other : others)
            std::rename((other + ".next").c_str(), other.c_str());
    }
}
