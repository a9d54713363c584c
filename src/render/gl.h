#pragma once
// OpenGL 3.3 declarations for the window's own drawing code (the system library exports them).
#ifndef GL_GLEXT_PROTOTYPES
#define GL_GLEXT_PROTOTYPES 1
#endif
#include <GL/gl.h>
#include <GL/glext.h>
