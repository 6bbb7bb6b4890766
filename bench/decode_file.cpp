// Opens one text file the way the notepad does (read, detect, decode) and
// prints the encoding and the length, so a script can time the whole process
// beside iconv (bench/compare_decode.sh).
#include "base/FileNameCodec.h"
#include "core/TextFiles.h"

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FILE\n", argv[0]);
        return 2;
    }
    CWString encoding;
    TextFileStatus status = TextFileStatus::Ok;
    const CWString text = ReadTextFile(NativeToPath(argv[1]), encoding, nullptr, CWString(), &status);
    std::printf("%s %d\n", encoding.ToUtf8().c_str(), text.GetLength());
    return status == TextFileStatus::Ok ? 0 : 1;
}
