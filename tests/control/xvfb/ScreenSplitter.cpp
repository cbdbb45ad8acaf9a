// SPDX-License-Identifier: GPL-3.0-or-later

// ScreenSplitter [--take-output] NAME=WIDTHxHEIGHT+X+Y...: cuts the X server's one screen into
// named monitors, the way a desktop with several displays presents them, so that the program sees
// several screens under Xvfb. The server keeps a monitor only while the client that made it stays
// connected, so this runs until its standard input closes, and then unplugs them; "ready" on
// standard output says the monitors are in place. With --take-output the first monitor takes the server's output, which
// removes the monitor the server makes for the whole screen.
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "ScreenSplitter: no X display\n");
        return 1;
    }
    const Window root = DefaultRootWindow(display);
    XRRScreenResources* resources = XRRGetScreenResources(display, root);
    bool takeOutput = false;
    bool first = true;
    std::vector<Atom> made;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--take-output") {
            takeOutput = true;
            continue;
        }
        char name[64] = {};
        int width = 0, height = 0, x = 0, y = 0;
        if (std::sscanf(argv[i], "%63[^=]=%dx%d+%d+%d", name, &width, &height, &x, &y) != 5) {
            std::fprintf(stderr, "ScreenSplitter: cannot read %s\n", argv[i]);
            return 2;
        }
        const bool withOutput = takeOutput && first && resources && resources->noutput > 0;
        XRRMonitorInfo* monitor = XRRAllocateMonitor(display, withOutput ? 1 : 0);
        monitor->name = XInternAtom(display, name, False);
        made.push_back(monitor->name);
        monitor->x = x;
        monitor->y = y;
        monitor->width = width;
        monitor->height = height;
        // About 96 dots per inch.
        monitor->mwidth = width * 254 / 960;
        monitor->mheight = height * 254 / 960;
        if (withOutput)
            monitor->outputs[0] = resources->outputs[0];
        XRRSetMonitor(display, root, monitor);
        XRRFreeMonitors(monitor);
        first = false;
    }
    XSync(display, False);
    std::printf("ready\n");
    std::fflush(stdout);
    std::string line;
    while (std::getline(std::cin, line)) {
    }
    // The server drops a client's monitors when it goes, but tells no one: deleted here, every
    // client hears that the screen went.
    for (const Atom name : made)
        XRRDeleteMonitor(display, root, name);
    XSync(display, False);
    if (resources)
        XRRFreeScreenResources(resources);
    XCloseDisplay(display);
    return 0;
}
