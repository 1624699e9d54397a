# The headless core (element loaders, house model, simulation) and every
# program that runs it without a window must never link a window, a GPU or
# the network.  bricklore_require_headless(target...) walks each target's
# link closure at configure time and stops the configuration when one of
# those libraries appears in it.
include_guard(GLOBAL)

set(BRICKLORE_NOT_HEADLESS
  ostrakit_net ostrakit_webhandles ostrakit_draw_gl ostrakit_platform_sdl
  ostrakit_platform_logic bricklore_game bricklore_protocol)
# Anything named after SDL, OpenGL, GLU or X11, imported or plain.
set(BRICKLORE_NOT_HEADLESS_PATTERN "(^|[:/_-])(SDL[0-9]*|OpenGL|GL|GLU|X11|sdl[0-9]*|GL[a-z]*)([:./_-]|$)")

function(_bricklore_link_closure target visited_var out_var)
  set(visited ${${visited_var}})
  set(found)
  foreach(prop LINK_LIBRARIES INTERFACE_LINK_LIBRARIES)
    get_target_property(libs ${target} ${prop})
    if(NOT libs)
      continue()
    endif()
    foreach(lib ${libs})
      # $<LINK_ONLY:x>, $<LINK_GROUP:RESCAN,a,b> and the like: look inside.
      string(REGEX REPLACE "^\\$<[A-Z_]+:(RESCAN,)?" "" lib "${lib}")
      string(REGEX REPLACE ">$" "" lib "${lib}")
      string(REPLACE "," ";" parts "${lib}")
      foreach(part ${parts})
        if(part STREQUAL "" OR part IN_LIST visited)
          continue()
        endif()
        list(APPEND visited ${part})
        list(APPEND found ${part})
        if(TARGET ${part})
          _bricklore_link_closure(${part} visited sub)
          list(APPEND found ${sub})
        endif()
      endforeach()
    endforeach()
  endforeach()
  set(${visited_var} ${visited} PARENT_SCOPE)
  set(${out_var} ${found} PARENT_SCOPE)
endfunction()

function(bricklore_require_headless)
  foreach(target ${ARGN})
    set(visited)
    _bricklore_link_closure(${target} visited closure)
    foreach(lib ${closure})
      if(lib IN_LIST BRICKLORE_NOT_HEADLESS OR lib MATCHES "${BRICKLORE_NOT_HEADLESS_PATTERN}")
        message(FATAL_ERROR
          "${target} is headless (no window, OpenGL, SDL or sockets) but links ${lib}.\n"
          "Its link closure: ${closure}")
      endif()
    endforeach()
  endforeach()
endfunction()

# The core itself makes no sprites and draws nothing: not even the
# windowless drawing build may be in its link closure.
function(bricklore_require_no_drawing)
  foreach(target ${ARGN})
    set(visited)
    _bricklore_link_closure(${target} visited closure)
    foreach(lib ${closure})
      if(lib MATCHES "^ostrakit_(draw_|gamedraw)")
        message(FATAL_ERROR "${target} is part of the headless core but links ${lib}.\n"
                            "Its link closure: ${closure}")
      endif()
    endforeach()
  endforeach()
endfunction()

# Links the given libraries as one group the linker rescans.  The element
# loaders call platform functions, and the widgets drawing functions, that
# only the build a program picks (OpenGL, headless, recording) defines, so a
# program puts its game libraries and that build into one group, whatever
# order the libraries would otherwise come in.
function(bricklore_link_group target visibility)
  string(REPLACE ";" "," items "${ARGN}")
  target_link_libraries(${target} ${visibility} "$<LINK_GROUP:RESCAN,${items}>")
endfunction()

# A program (or a library that programs link) on the headless core with the
# windowless platform build.
function(bricklore_link_headless target visibility)
  bricklore_link_group(${target} ${visibility} bricklore_sim bricklore_model bricklore_elements
                       ostrakit_platform_headless)
  bricklore_require_headless(${target})
endfunction()
