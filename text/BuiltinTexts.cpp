#include "text/BuiltinTexts.h"

// Both refer to their literals, so they are valid during static
// initialisation of other files too.
const CWString LineHeightSampleText = CWString::Const(u"巧aA纶");
const CWString DefaultUserAgentText =
    CWString::Const(u"Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) "
                    u"Chrome/139.0.0.0 Safari/537.36 Edg/139.0.0.0");
