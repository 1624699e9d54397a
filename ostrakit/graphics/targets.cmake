# Graphics and drawing targets.
#
#   ostrakit_graphics       pure image code (no GL): images, TGA, filters,
#                           colours, doublePair
#   ostrakit_gamedraw       (object library) code on top of the drawing
#                           interface: image files and sprite loading, fonts,
#                           drawing helpers
#   ostrakit_draw_headless  the drawing interface without a window
#   ostrakit_draw_gl        the drawing interface on OpenGL
#
# Each ostrakit_draw_* library carries the ostrakit_gamedraw objects, so an
# executable links exactly one of them and nothing else for drawing.
set(gfx_dir ${CMAKE_CURRENT_SOURCE_DIR}/graphics)
set(game_dir ${CMAKE_CURRENT_SOURCE_DIR}/game)

add_library(ostrakit_graphics STATIC
  ${gfx_dir}/Color.cpp
  ${gfx_dir}/Image.cpp
  ${gfx_dir}/RGBAImage.cpp
  ${gfx_dir}/converters/TGAImageConverter.cpp
  ${gfx_dir}/filters/FastBlurFilter.cpp
  ${gfx_dir}/filters/FastBoxBlurFilter.cpp
  ${gfx_dir}/tgaFiles.cpp
  ${game_dir}/doublePair.cpp)
target_link_libraries(ostrakit_graphics PUBLIC ostrakit)

add_library(ostrakit_gamedraw OBJECT
  ${game_dir}/imageFiles.cpp
  ${game_dir}/Font.cpp
  ${game_dir}/drawUtils.cpp)
target_link_libraries(ostrakit_gamedraw PUBLIC ostrakit_graphics)

add_library(ostrakit_draw_headless STATIC
  ${game_dir}/platforms/headless/gameGraphicsHeadless.cpp
  $<TARGET_OBJECTS:ostrakit_gamedraw>)
target_link_libraries(ostrakit_draw_headless PUBLIC ostrakit_graphics)

find_package(OpenGL REQUIRED COMPONENTS OpenGL)
add_library(ostrakit_draw_gl STATIC
  ${gfx_dir}/openGL/SingleTextureGL.cpp
  ${game_dir}/platforms/openGL/SpriteGL.cpp
  ${game_dir}/platforms/openGL/gameGraphicsGL.cpp
  $<TARGET_OBJECTS:ostrakit_gamedraw>)
target_link_libraries(ostrakit_draw_gl PUBLIC ostrakit_graphics OpenGL::GL OpenGL::GLU)

# Platform services without a window, for tools, the server and tests of
# game code; pairs with ostrakit_draw_headless.
add_library(ostrakit_platform_headless STATIC
  ${game_dir}/platforms/headless/gamePlatformHeadless.cpp)
target_link_libraries(ostrakit_platform_headless PUBLIC ostrakit_graphics)
