/* A tiny X client for the window measurements: finds the game's window by its title and
 * moves the focus away or back, hides or shows it, sends it a key, or tells whether it has an
 * icon. Usage: xwin TITLE focus-away|focus|unmap|map|key KEYSYM|has-icon */
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* Searches the X window tree for a title and applies one command to the window it finds. Find
   tests a window before its children and goes depth first, so the first exact match wins and 0
   means none; Xlib allocates the names and child lists, which are freed at each level. After the
   command, main syncs with the server before it closes the connection. */
static Window Find(Display* d, Window w, const char* title) {
    char* name = NULL;
    if (XFetchName(d, w, &name) && name) {
        int same = strcmp(name, title) == 0;
        XFree(name);
        if (same) return w;
    }
    Window root, parent, *kids = NULL;
    unsigned n = 0;
    Window found = 0;
    if (XQueryTree(d, w, &root, &parent, &kids, &n)) {
        for (unsigned i = 0; i < n && !found; ++i) found = Find(d, kids[i], title);
        if (kids) XFree(kids);
    }
    return found;
}

/* The exit code tells a script what happened: 2 for bad usage, including key without a KEYSYM, 3
   for no display, 4 for no such window, and 1 when has-icon finds no icon. */
int main(int argc, char** argv) {
    if (argc < 3) return 2;
    Display* d = XOpenDisplay(NULL);
    if (!d) return 3;
    Window w = Find(d, DefaultRootWindow(d), argv[1]);
    if (!w) {
        fprintf(stderr, "xwin: no window titled %s\n", argv[1]);
        return 4;
    }
    const char* cmd = argv[2];
    int rc = 0;
    if (!strcmp(cmd, "focus-away")) XSetInputFocus(d, PointerRoot, RevertToPointerRoot, CurrentTime);
    else if (!strcmp(cmd, "focus")) XSetInputFocus(d, w, RevertToPointerRoot, CurrentTime);
    else if (!strcmp(cmd, "unmap")) XUnmapWindow(d, w);
    else if (!strcmp(cmd, "map")) XMapWindow(d, w);
    else if (!strcmp(cmd, "key") && argc > 3) {
        XKeyEvent k;
        /* Zeroing leaves no modifiers pressed and the time at CurrentTime, which is 0. */
        memset(&k, 0, sizeof k);
        k.display = d;
        k.window = w;
        k.root = DefaultRootWindow(d);
        k.same_screen = True;
        k.keycode = XKeysymToKeycode(d, XStringToKeysym(argv[3]));
        k.type = KeyPress;
        XSendEvent(d, w, True, KeyPressMask, (XEvent*)&k);
        XSync(d, False);
        k.type = KeyRelease;
        XSendEvent(d, w, True, KeyReleaseMask, (XEvent*)&k);
    } else if (!strcmp(cmd, "has-icon")) {
        Atom type;
        int format;
        unsigned long items = 0, after;
        unsigned char* data = NULL;
        /* Asks for two 32-bit items, the width and height that start the icon data. Xlib returns
           such items as unsigned longs, hence the cast below; a missing property leaves items at
           0. */
        XGetWindowProperty(d, w, XInternAtom(d, "_NET_WM_ICON", False), 0, 2, False, AnyPropertyType, &type, &format,
                           &items, &after, &data);
        if (items >= 2) printf("icon %lux%lu\n", ((unsigned long*)data)[0], ((unsigned long*)data)[1]);
        else rc = 1;
        if (data) XFree(data);
    } else rc = 2;
    XSync(d, False);
    XCloseDisplay(d);
    return rc;
}
