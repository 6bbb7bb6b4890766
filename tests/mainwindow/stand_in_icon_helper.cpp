// Stands in for the icon drawing helper, as a decoder that its input sends
// astray would: "spin" loops on the CPU for ever, "sleep" waits for ever
// without using any, "short" gives fewer bytes than asked for, "long" four
// more than the width x height pixels asked for hold.
#include <unistd.h>

#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
    std::string input;
    char buffer[4096];
    for (ssize_t n; (n = read(STDIN_FILENO, buffer, sizeof buffer)) > 0;) {
        input.append(buffer, static_cast<std::size_t>(n));
    }
    if (input.find("spin") != std::string::npos) {
        volatile unsigned long turns = 0;
        for (;;) {
            turns = turns + 1;
        }
    }
    if (input.find("sleep") != std::string::npos) {
        for (;;) {
            pause();
        }
    }
    if (input.find("short") != std::string::npos) {
        return write(STDOUT_FILENO, "abcd", 4) == 4 ? 0 : 1;
    }
    if (input.find("long") != std::string::npos && argc == 4) {
        const std::size_t asked = std::strtoul(argv[1], nullptr, 10) * std::strtoul(argv[2], nullptr, 10) * 4;
        const std::string pixels(asked + 4, '\x7F');
        return write(STDOUT_FILENO, pixels.data(), pixels.size()) == static_cast<ssize_t>(pixels.size()) ? 0 : 1;
    }
    return 1;
}
