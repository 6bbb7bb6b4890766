// yimingfang-icon: draws one fetched SVG icon for the program, in a process
// of its own under hard limits (base/ui/SvgHelper.h).
#include "base/ui/SvgHelper.h"

int main(int argc, char** argv) {
    return rg_ui::RunSvgHelper(argc, argv);
}
