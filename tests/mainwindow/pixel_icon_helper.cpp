// Stands in for the icon drawing helper as one that takes whatever it is
// given: it reads its input whole, never looks at it, and answers with
// exactly the pixels asked for, all opaque red. What the program shows is
// then what the program itself decided about the bytes.
#include <unistd.h>

#include <cstdlib>
#include <string>

using namespace std::string_literals;

int main(int argc, char** argv) {
    if (argc != 4) {
        return 2;
    }
    char buffer[4096];
    while (read(STDIN_FILENO, buffer, sizeof buffer) > 0) {
    }
    const long width = std::strtol(argv[1], nullptr, 10);
    const long height = std::strtol(argv[2], nullptr, 10);
    std::string pixels;
    for (long i = 0; i < width * height; ++i) {
        pixels += "\x00\x00\xFF\xFF"s; // B, G, R, A
    }
    return write(STDOUT_FILENO, pixels.data(), pixels.size()) == static_cast<ssize_t>(pixels.size()) ? 0 : 1;
}
