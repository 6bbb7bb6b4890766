#include "base/ui/Application.h"

int main(int argc, char** argv) {
    return rg_ui::RunPlaceholderWindow(argc, argv);
}
