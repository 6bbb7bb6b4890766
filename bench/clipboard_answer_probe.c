/* Times how long a program's window leaves the X server's questions
 * unanswered, from outside the program: an owner of the CLIPBOARD selection
 * answers a request for it only from its event loop, so while a press holds
 * the loop the request waits. Run by compare_press_program.sh.
 *
 *   clipboard_answer_probe owner
 *       the CLIPBOARD's owner window (hex), 0 without one
 *   clipboard_answer_probe text [TIMEOUT_MS]
 *       the CLIPBOARD's text as its owner gives it (UTF-8); exit 1 when none
 *       came in time
 *   clipboard_answer_probe watch START_NS CAP_MS QUIET_MS SLOW_MS
 *       asks for the CLIPBOARD's targets every 10 ms from START_NS (the
 *       CLOCK_REALTIME of the key sent, `date +%s%N`) on; prints
 *       "LONGEST_MS IDLE_MS ASKS": the longest time the owner left a
 *       question (or the time from the key to the first question) without
 *       an answer, and when the last answer slower than SLOW_MS came (the
 *       window idle from then on), once QUIET_MS passed with prompt answers
 *       only. Prints "cap LONGEST_MS" when CAP_MS after the key passed
 *       first; exit 2 when the selection has no owner.
 *   clipboard_answer_probe shot FILE
 *       the root window's picture as a binary PPM
 */
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

static double NowMs(void) {
    struct timespec t;
    clock_gettime(CLOCK_REALTIME, &t);
    return (double)t.tv_sec * 1e3 + (double)t.tv_nsec * 1e-6;
}

static Display* display;
static Window self;
static Atom clipboard, targets, utf8, property;

/* Waits up to `untilMs` (CLOCK_REALTIME ms) for the answer to the request
 * made last; 1 once it came, 0 at the deadline. */
static int AwaitAnswer(double untilMs, XEvent* answer) {
    for (;;) {
        while (XPending(display)) {
            XNextEvent(display, answer);
            if (answer->type == SelectionNotify) {
                return 1;
            }
        }
        const double left = untilMs - NowMs();
        if (left <= 0) {
            return 0;
        }
        struct pollfd fd = {ConnectionNumber(display), POLLIN, 0};
        poll(&fd, 1, left < 50 ? (int)left + 1 : 50);
    }
}

static void Ask(Atom target) {
    XConvertSelection(display, clipboard, target, property, self, CurrentTime);
    XFlush(display);
}

static int Text(int timeoutMs) {
    XEvent answer;
    Ask(utf8);
    if (!AwaitAnswer(NowMs() + timeoutMs, &answer) || answer.xselection.property == None) {
        return 1;
    }
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = NULL;
    if (XGetWindowProperty(display, self, property, 0, 1 << 24, True, AnyPropertyType, &type, &format, &count, &after,
                           &data) != Success ||
        !data) {
        return 1;
    }
    fwrite(data, 1, count, stdout);
    XFree(data);
    return 0;
}

static int Watch(double startMs, double capMs, double quietMs, double slowMs) {
    if (XGetSelectionOwner(display, clipboard) == None) {
        fprintf(stderr, "the CLIPBOARD has no owner\n");
        return 2;
    }
    const double cap = startMs + capMs;
    double longest = NowMs() - startMs, lastSlow = startMs;
    long asks = 0;
    for (;;) {
        XEvent answer;
        const double asked = NowMs();
        Ask(targets);
        ++asks;
        if (!AwaitAnswer(cap, &answer)) {
            const double held = NowMs() - asked;
            printf("cap %.0f\n", held > longest ? held : longest);
            return 0;
        }
        XDeleteProperty(display, self, property);
        const double answered = NowMs(), held = answered - asked;
        if (held > longest) {
            longest = held;
        }
        if (held > slowMs) {
            lastSlow = answered;
        }
        if (answered - lastSlow >= quietMs) {
            break;
        }
        if (answered >= cap) {
            printf("cap %.0f\n", longest);
            return 0;
        }
        struct timespec pause = {0, 10 * 1000 * 1000};
        nanosleep(&pause, NULL);
    }
    printf("%.0f %.0f %ld\n", longest, lastSlow - startMs, asks);
    return 0;
}

static int Shot(const char* path) {
    Window root = DefaultRootWindow(display);
    XWindowAttributes a;
    XGetWindowAttributes(display, root, &a);
    XImage* image = XGetImage(display, root, 0, 0, (unsigned)a.width, (unsigned)a.height, AllPlanes, ZPixmap);
    FILE* out = fopen(path, "wb");
    if (!image || !out) {
        return 1;
    }
    fprintf(out, "P6\n%d %d\n255\n", a.width, a.height);
    for (int y = 0; y < a.height; ++y) {
        for (int x = 0; x < a.width; ++x) {
            const unsigned long p = XGetPixel(image, x, y);
            const unsigned char rgb[3] = {(unsigned char)(p >> 16), (unsigned char)(p >> 8), (unsigned char)p};
            fwrite(rgb, 1, 3, out);
        }
    }
    fclose(out);
    XDestroyImage(image);
    return 0;
}

int main(int argc, char** argv) {
    if (argc < 2 || !(display = XOpenDisplay(NULL))) {
        fprintf(stderr, "usage: clipboard_answer_probe owner|text|watch|shot ... (DISPLAY set)\n");
        return 2;
    }
    self = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
    clipboard = XInternAtom(display, "CLIPBOARD", False);
    targets = XInternAtom(display, "TARGETS", False);
    utf8 = XInternAtom(display, "UTF8_STRING", False);
    property = XInternAtom(display, "RG_PROBE_ANSWER", False);
    if (!strcmp(argv[1], "owner")) {
        printf("0x%lx\n", (unsigned long)XGetSelectionOwner(display, clipboard));
        return 0;
    }
    if (!strcmp(argv[1], "text")) {
        return Text(argc > 2 ? atoi(argv[2]) : 5000);
    }
    if (!strcmp(argv[1], "watch") && argc == 6) {
        return Watch(atof(argv[2]) / 1e6, atof(argv[3]), atof(argv[4]), atof(argv[5]));
    }
    if (!strcmp(argv[1], "shot") && argc == 3) {
        return Shot(argv[2]);
    }
    fprintf(stderr, "usage: clipboard_answer_probe owner|text|watch|shot ...\n");
    return 2;
}
