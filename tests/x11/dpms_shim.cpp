// Loaded before libXext (LD_PRELOAD), it answers the program's DPMS questions for a display that
// has no DPMS: capable, enabled, and the monitor off while the file named by ZARNEK_DPMS_STATE
// begins with "off". The file is read at every question, so a test switches the monitor by
// rewriting it.

#include <X11/Xlib.h>
#include <X11/extensions/dpms.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

extern "C" {

Bool DPMSQueryExtension(Display*, int* event, int* error) {
    *event = *error = 0;
    return True;
}

Bool DPMSCapable(Display*) { return True; }

Status DPMSInfo(Display*, CARD16* level, BOOL* enabled) {
    char text[8] = "";
    const char* path = std::getenv("ZARNEK_DPMS_STATE");
    if (FILE* f = path ? std::fopen(path, "r") : nullptr) {
        if (!std::fgets(text, sizeof text, f)) text[0] = 0;
        std::fclose(f);
    }
    *level = std::strncmp(text, "off", 3) == 0 ? DPMSModeOff : DPMSModeOn;
    *enabled = True;
    return 1;
}

}  // extern "C"
