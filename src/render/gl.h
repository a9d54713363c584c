#pragma once
// OpenGL 3.3 declarations for the window's own drawing code (the system library exports them); in a
// browser, OpenGL ES 3.0 (WebGL 2), whose calls are the subset we use.
#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>
#else
#ifndef GL_GLEXT_PROTOTYPES
#define GL_GLEXT_PROTOTYPES 1
#endif
#include <GL/gl.h>
#include <GL/glext.h>
#endif
