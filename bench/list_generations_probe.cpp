// Lists each folder named (one level, with details, as the reader lists)
// RG_LISTINGS times (5 unless set) after one listing to warm the caches, and
// prints the median wall time of each folder's listings in ms, one figure a
// folder on one line. Run by compare_list_generations.sh on ext4 disks with
// and without birth times, side by side with an earlier build.
#include "base/FileNameCodec.h"
#include "base/FileSystem.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s FOLDER...\n", argv[0]);
        return 2;
    }
    const char* asked = std::getenv("RG_LISTINGS");
    const int listings = std::max(1, asked ? std::atoi(asked) : 5);
    for (int i = 1; i < argc; ++i) {
        const CWString folder = NativeToPath(argv[i]);
        std::vector<double> ms;
        for (int k = 0; k <= listings; ++k) {
            std::vector<FolderEntry> entries;
            const auto start = std::chrono::steady_clock::now();
            const FileResult listed = ListFolderEntries(folder, u"*", entries);
            const auto end = std::chrono::steady_clock::now();
            if (!listed.Ok() || entries.empty()) {
                std::fprintf(stderr, "%s: not listed\n", argv[i]);
                return 1;
            }
            if (k > 0) // the first warms the caches
                ms.push_back(std::chrono::duration<double, std::milli>(end - start).count());
        }
        std::sort(ms.begin(), ms.end());
        std::printf("%s%.1f", i > 1 ? " " : "", ms[ms.size() / 2]);
    }
    std::printf("\n");
    return 0;
}
