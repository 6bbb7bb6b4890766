// Which two-character GB2312 texts the UTF-8 check of unmarked text files
// takes for UTF-8: every ordered pair of GB2312's 7,445 characters (glibc's
// table says which codes are assigned), through the check's public call
// alone, so the same source measures an older tree too (compare_gbk_pairs.sh
// builds it there and runs both sides).
//
//   measure_gbk_pairs OUT [PEER]
//
// Writes one bit per pair (set: read as UTF-8) to OUT and prints how many
// read as UTF-8. Given PEER, such a file of another tree, also prints how
// many read as UTF-8 here alone and there alone, a few of each shown, and
// exits with 1 when some read as UTF-8 here alone.

#include "core/TextFiles.h"

#include <iconv.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace {

struct Character {
    char bytes[2];
    std::string utf8;
};

// GB2312's characters in code order: rows A1..F7, cells A1..FE, those its
// table assigns.
std::vector<Character> Gb2312Characters() {
    std::vector<Character> characters;
    const iconv_t table = iconv_open("UTF-8", "GB2312");
    if (table == reinterpret_cast<iconv_t>(-1)) {
        return characters;
    }
    for (int row = 0xA1; row <= 0xF7; ++row) {
        for (int cell = 0xA1; cell <= 0xFE; ++cell) {
            char in[2] = {static_cast<char>(row), static_cast<char>(cell)};
            char out[8];
            char* from = in;
            char* to = out;
            std::size_t inLeft = 2;
            std::size_t outLeft = sizeof out;
            iconv(table, nullptr, nullptr, nullptr, nullptr);
            if (iconv(table, &from, &inLeft, &to, &outLeft) != static_cast<std::size_t>(-1) && inLeft == 0) {
                characters.push_back({{in[0], in[1]}, std::string(out, to)});
            }
        }
    }
    iconv_close(table);
    return characters;
}

void Show(const char* what, const std::vector<Character>& characters, std::size_t pair) {
    const Character& first = characters[pair / characters.size()];
    const Character& second = characters[pair % characters.size()];
    std::printf("  %s %02X %02X %02X %02X  %s%s\n", what, static_cast<unsigned char>(first.bytes[0]),
                static_cast<unsigned char>(first.bytes[1]), static_cast<unsigned char>(second.bytes[0]),
                static_cast<unsigned char>(second.bytes[1]), first.utf8.c_str(), second.utf8.c_str());
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: measure_gbk_pairs OUT [PEER]\n");
        return 2;
    }
    const std::vector<Character> characters = Gb2312Characters();
    if (characters.size() != 7445) {
        std::fprintf(stderr, "GB2312 table gives %zu characters, not 7445\n", characters.size());
        return 2;
    }
    const std::size_t count = characters.size();
    const std::size_t pairs = count * count;
    std::vector<std::uint8_t> bits((pairs + 7) / 8);
    std::size_t utf8 = 0;
    char text[4];
    for (std::size_t a = 0; a < count; ++a) {
        text[0] = characters[a].bytes[0];
        text[1] = characters[a].bytes[1];
        for (std::size_t b = 0; b < count; ++b) {
            text[2] = characters[b].bytes[0];
            text[3] = characters[b].bytes[1];
            if (LooksLikeUtf8(std::string_view(text, 4))) {
                const std::size_t pair = a * count + b;
                bits[pair / 8] |= static_cast<std::uint8_t>(1u << (pair % 8));
                ++utf8;
            }
        }
    }
    std::ofstream(argv[1], std::ios::binary)
        .write(reinterpret_cast<const char*>(bits.data()), static_cast<std::streamsize>(bits.size()));
    std::printf("two-character GB2312 texts: %zu, read as UTF-8: %zu\n", pairs, utf8);
    if (argc == 2) {
        return 0;
    }

    std::ifstream in(argv[2], std::ios::binary);
    const std::vector<std::uint8_t> peer((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (peer.size() != bits.size()) {
        std::fprintf(stderr, "%s holds %zu bytes, not %zu\n", argv[2], peer.size(), bits.size());
        return 2;
    }
    std::size_t peerUtf8 = 0;
    std::size_t hereAlone = 0;
    std::size_t thereAlone = 0;
    std::vector<std::size_t> shownHere;
    std::vector<std::size_t> shownThere;
    for (std::size_t pair = 0; pair < pairs; ++pair) {
        const bool here = (bits[pair / 8] >> (pair % 8)) & 1u;
        const bool there = (peer[pair / 8] >> (pair % 8)) & 1u;
        peerUtf8 += there ? 1 : 0;
        if (here && !there && hereAlone++ < 8) {
            shownHere.push_back(pair);
        }
        if (there && !here && thereAlone++ < 8) {
            shownThere.push_back(pair);
        }
    }
    std::printf("read as UTF-8 by the peer: %zu\n", peerUtf8);
    std::printf("read as UTF-8 here and as GBK by the peer: %zu\n", hereAlone);
    for (const std::size_t pair : shownHere) {
        Show("here", characters, pair);
    }
    std::printf("read as GBK here and as UTF-8 by the peer: %zu\n", thereAlone);
    for (const std::size_t pair : shownThere) {
        Show("peer", characters, pair);
    }
    return hereAlone == 0 ? 0 : 1;
}
