// Opens one text file the way the main window's rows do (read, detect,
// decode), or with --named the way a notepad page does, or with --mapped from
// a mapping as it was done before files were read into memory; prints the
// encoding and the length, so a script can time the whole process beside
// iconv (bench/compare_decode.sh) or beside the mapping.
#include "bench/MappedPeer.h"

#include "base/FileNameCodec.h"
#include "core/TextFiles.h"

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    const char* mode = argc == 3 ? argv[1] : "";
    if ((argc != 2 && argc != 3) ||
        (argc == 3 && std::strcmp(mode, "--named") != 0 && std::strcmp(mode, "--mapped") != 0)) {
        std::fprintf(stderr, "usage: %s [--named | --mapped] FILE\n", argv[0]);
        return 2;
    }
    const char* file = argv[argc - 1];
    CWString encoding;
    TextFileStatus status = TextFileStatus::Ok;
    CWString text;
    if (std::strcmp(mode, "--mapped") == 0) {
        text = ReadTextFromMapping(file, encoding);
    } else if (std::strcmp(mode, "--named") == 0) {
        NamedFile read;
        bool nameHeld = false;
        text = ReadNamedTextFile(NativeToPath(file), encoding, nullptr, CWString(), read, nameHeld, &status);
    } else {
        text = ReadTextFile(NativeToPath(file), encoding, nullptr, CWString(), &status);
    }
    std::printf("%s %d\n", encoding.ToUtf8().c_str(), text.GetLength());
    return status == TextFileStatus::Ok ? 0 : 1;
}
