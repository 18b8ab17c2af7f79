/*
 * One static keeps the code; each recorded error overwrites the previous.
 */
#include "x11/XErrorTrap.h"

namespace zarnek {

int& LastXError() {
    static int code = 0;
    return code;
}

int RecordXError(Display*, XErrorEvent* e) {
    LastXError() = e->error_code;
    return 0;
}

}  // namespace zarnek
