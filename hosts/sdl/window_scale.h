// Where the screen goes in the window and how it is scaled there: the PC's
// picture at about 4:3, by whole multiples of its pixels where they fit,
// else by scales whose pattern repeats within a few pixels, so that a fine
// pattern (the backdrop's checker of the 25-line text screen) stays even
// instead of beating into stripes.
#pragma once

struct WindowScale {
    int x = 0, y = 0, w = 0, h = 0;  // the picture's place in the window
    // The whole multiple the screen is enlarged by (nearest, at or above
    // the place) before the one filtered scale down into the place; when
    // the place is that multiple itself, the screen goes there in one step
    // with no filter.
    int kx = 1, ky = 1;
    bool filtered = false;
};

// The screen (sw x sh pixels) in a window of ow x oh pixels.
WindowScale window_scale(int ow, int oh, int sw, int sh);
