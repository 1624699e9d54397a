// A real OpenGL context for drawing tests: a private Xvfb on a display
// number it picks itself, Mesa's software rasteriser, and one SDL window.
#ifndef GL_TEST_CONTEXT_H
#define GL_TEST_CONTEXT_H

#include <string>

// Starts Xvfb and opens an inWidth x inHeight OpenGL window with a stencil
// buffer.  Returns false (with the reason in outError) when that fails.
bool openTestWindow(int inWidth, int inHeight, std::string *outError);

// Stops the Xvfb when no window was opened; an open window and its server
// last until the process ends.
void closeTestWindow();

#endif
