/*
 * Uses Xlib to find, inspect, capture, click, type into and close another program's top-level
 * windows, with the XTest extension for input and a client message for closing. The constructor
 * opens the connection and creates the window-manager protocol atoms. Each lookup goes through
 * findWindow, which scans the root's direct children for a viewable window with a matching title,
 * and the waiting methods poll it. Only click and pressKey check for a missing connection, so
 * callers check isConnected first.
 */
#include "tests/window/XClient.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

namespace
{
    // Windows of the program under test come and go while we look at them.
    int ignoreXError (Display*, XErrorEvent*) { return 0; }
}

XClient::XClient (const juce::String& displayName)
    : display (XOpenDisplay (displayName.toRawUTF8()))
{
    // The handler applies to the whole process and does nothing, so errors such as a BadWindow on
    // a window that just vanished do not end the test process.
    XSetErrorHandler (ignoreXError);

    // A bare X server has no window manager to create the protocol atoms, and JUCE
    // only looks them up: create them before the app starts, as a desktop would.
    if (display != nullptr)
    {
        for (auto name : { "WM_PROTOCOLS", "WM_DELETE_WINDOW", "WM_TAKE_FOCUS", "_NET_WM_PING" })
            XInternAtom (display, name, False);
        // XSync makes sure the atoms exist on the server before the constructor returns and the
        // program is started.
        XSync (display, False);
    }
}

XClient::~XClient()
{
    if (display != nullptr)
        XCloseDisplay (display);
}

juce::String XClient::getTitle (unsigned long window)
{
    // JUCE stores the title as UTF-8 in WM_NAME; others use _NET_WM_NAME.
    for (const auto property : { XInternAtom (display, "_NET_WM_NAME", False), static_cast<Atom> (XA_WM_NAME) })
    {
        Atom type = None;
        int format = 0;
        unsigned long count = 0, remaining = 0;
        unsigned char* data = nullptr;

        // At most 1024 32-bit units, that is 4096 bytes, of the property are read.
        if (XGetWindowProperty (display, window, property, 0, 1024, False, AnyPropertyType,
                                &type, &format, &count, &remaining, &data) == Success && data != nullptr)
        {
            const auto title = format == 8 ? juce::String::fromUTF8 (reinterpret_cast<const char*> (data), static_cast<int> (count))
                                           : juce::String();
            XFree (data);
            if (title.isNotEmpty())
                return title;
        }
    }

    return {};
}

// The main window's title carries the version after the name ("Quorvelium 1.0.0"):
// a search for the name finds it.
static bool titleMatches (const juce::String& shown, const juce::String& wanted)
{
    // A title matches either exactly or as the wanted text followed by a space and the build's
    // version macro.
    return shown == wanted || shown == wanted + " " + QUORVELIUM_VERSION;
}

std::optional<unsigned long> XClient::findWindow (const juce::String& title)
{
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    std::optional<unsigned long> found;

    // Only the root's direct children are examined: with no window manager there are no frame
    // windows, so an app's top-level windows sit right under the root.
    if (XQueryTree (display, DefaultRootWindow (display), &root, &parent, &children, &count))
    {
        // The scan stops at the first match, going through the children in stacking order from the
        // bottom.
        for (unsigned int i = 0; i < count && ! found; ++i)
        {
            XWindowAttributes attributes {};
            if (XGetWindowAttributes (display, children[i], &attributes)
                && attributes.map_state == IsViewable
                && titleMatches (getTitle (children[i]), title))
                found = children[i];
        }

        if (children != nullptr)
            XFree (children);
    }

    return found;
}

std::optional<unsigned long> XClient::waitForWindow (const juce::String& title, int timeoutMilliseconds)
{
    const auto start = juce::Time::getMillisecondCounter();
    std::optional<unsigned long> previous;

    // A window may be replaced right after it first appears (JUCE recreates it when it
    // switches to the native title bar): take one that is still there a moment later.
    // At the time-out, or at once for none, whatever shows then is the answer.
    for (;;)
    {
        const auto current = findWindow (title);
        const auto elapsed = static_cast<int> (juce::Time::getMillisecondCounter() - start);
        // With a time-out of 1000, a window first seen at 0 ms is returned at about 300 ms if the
        // same id is found again, while a new id replaces the previous one and restarts the wait.
        // With a time-out of 0, the first pass returns whatever is found, or nothing.
        if (current && (current == previous || elapsed >= timeoutMilliseconds))
            return current;
        if (elapsed >= timeoutMilliseconds)
            return std::nullopt;

        previous = current;
        // The last sleep is cut to the time left, so the final check falls at the time-out.
        juce::Thread::sleep (juce::jmin (300, timeoutMilliseconds - elapsed));
    }
}

juce::Rectangle<int> XClient::getGeometry (unsigned long window)
{
    XWindowAttributes attributes {};
    XGetWindowAttributes (display, window, &attributes);

    int x = 0, y = 0;
    Window child = 0;
    // The attributes give a position relative to the parent; translating the window's origin to
    // the root gives the screen coordinates that XTest motion needs.
    XTranslateCoordinates (display, window, DefaultRootWindow (display), 0, 0, &x, &y, &child);
    return { x, y, attributes.width, attributes.height };
}

bool XClient::click (unsigned long window, juce::Point<int> where)
{
    if (display == nullptr)
        return false;

    const auto origin = getGeometry (window).getPosition() + where;
    // Screen -1 means the current screen, and the motion is absolute, to the window's origin plus
    // the point. The chain stops at the first request that fails.
    const auto ok = XTestFakeMotionEvent (display, -1, origin.x, origin.y, CurrentTime)
                 && XTestFakeButtonEvent (display, 1, True, CurrentTime)
                 && XTestFakeButtonEvent (display, 1, False, CurrentTime);
    // XSync sends the fake events and waits until the server has processed them.
    XSync (display, False);
    return ok;
}

juce::Image XClient::capture (unsigned long window)
{
    XWindowAttributes attributes {};
    XGetWindowAttributes (display, window, &attributes);

    auto* ximage = XGetImage (display, window, 0, 0, static_cast<unsigned> (attributes.width),
                              static_cast<unsigned> (attributes.height), AllPlanes, ZPixmap);
    if (ximage == nullptr)
        return {};

    juce::Image image (juce::Image::RGB, attributes.width, attributes.height, false);
    for (int y = 0; y < attributes.height; ++y)
    {
        for (int x = 0; x < attributes.width; ++x)
        {
            const auto pixel = XGetPixel (ximage, x, y);
            // Each pixel is read as 0xRRGGBB from its low 24 bits into an opaque RGB image.
            image.setPixelAt (x, y, juce::Colour (static_cast<juce::uint8> ((pixel >> 16) & 0xFF),
                                                  static_cast<juce::uint8> ((pixel >> 8) & 0xFF),
                                                  static_cast<juce::uint8> (pixel & 0xFF)));
        }
    }

    XDestroyImage (ximage);
    return image;
}

bool XClient::pressKey (unsigned long window, const char* keyName)
{
    const auto keySym = XStringToKeysym (keyName);
    if (display == nullptr || keySym == NoSymbol)
        return false;

    const auto keyCode = XKeysymToKeycode (display, keySym);
    // Moving the pointer to the window's centre sends the key to that window, since keys go to the
    // window under the pointer.
    const auto centre = getGeometry (window).getCentre();
    const auto ok = XTestFakeMotionEvent (display, -1, centre.x, centre.y, CurrentTime)
                 && XTestFakeKeyEvent (display, keyCode, True, CurrentTime)
                 && XTestFakeKeyEvent (display, keyCode, False, CurrentTime);
    XSync (display, False);
    return ok;
}

bool XClient::waitForWindowGone (const juce::String& title, int timeoutMilliseconds)
{
    const auto deadline = juce::Time::getMillisecondCounter() + static_cast<juce::uint32> (timeoutMilliseconds);
    while (findWindow (title))
    {
        if (juce::Time::getMillisecondCounter() >= deadline)
            return false;
        juce::Thread::sleep (50);
    }
    return true;
}

void XClient::requestClose (unsigned long window)
{
    XEvent event {};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom (display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    // This is the WM_DELETE_WINDOW request a window manager sends for its close button; with an
    // empty event mask it goes to the client that created the window.
    event.xclient.data.l[0] = static_cast<long> (XInternAtom (display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent (display, window, False, NoEventMask, &event);
    // XFlush sends the request without waiting; callers check the program's reaction with
    // waitForWindowGone.
    XFlush (display);
}
