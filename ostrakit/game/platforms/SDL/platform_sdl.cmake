# The SDL 1.2 / OpenGL platform: window, input, frame loop, audio, capture.
#
# ostrakit_platform_logic holds the decisions that need no window (video mode
# choice, key translation, pacing, shell keys, capture arithmetic) so the unit
# tests link it alone.  ostrakit_platform_sdl adds the SDL program around it,
# including main(); a game links it with its callbacks.
find_package(PkgConfig REQUIRED)
pkg_check_modules(SDL12 REQUIRED IMPORTED_TARGET sdl)

set(PLATFORM_SDL_DIR ${CMAKE_CURRENT_LIST_DIR})
set(SCREEN_GL_DIR ${PROJECT_SOURCE_DIR}/ostrakit/graphics/openGL)

add_library(ostrakit_platform_logic STATIC
            ${PLATFORM_SDL_DIR}/platformSupport.cpp
            ${PLATFORM_SDL_DIR}/gameSDL_logic.cpp
            ${SCREEN_GL_DIR}/ScreenGL_SDL_logic.cpp
            ${SCREEN_GL_DIR}/ScreenGL_SDL_dispatch.cpp
            ${SCREEN_GL_DIR}/ScreenGL_SDL_recording.cpp)
target_include_directories(ostrakit_platform_logic PUBLIC ${PROJECT_SOURCE_DIR})
target_include_directories(ostrakit_platform_logic SYSTEM PUBLIC ${SDL12_INCLUDE_DIRS})
target_link_libraries(ostrakit_platform_logic PUBLIC ostrakit)

# Needs the OpenGL drawing interface.
if(TARGET ostrakit_draw_gl)
  find_package(X11 REQUIRED)
  find_package(OpenGL REQUIRED COMPONENTS OpenGL)
  add_library(ostrakit_platform_sdl STATIC
              ${PLATFORM_SDL_DIR}/gameSDL.cpp
              ${PLATFORM_SDL_DIR}/gameSDL_clipboard.cpp
              ${SCREEN_GL_DIR}/ScreenGL_SDL.cpp)
  target_link_libraries(ostrakit_platform_sdl PUBLIC
                        ostrakit_platform_logic ostrakit_draw_gl
                        ostrakit_webhandles
                        PkgConfig::SDL12 OpenGL::GL OpenGL::GLU X11::X11)
endif()
