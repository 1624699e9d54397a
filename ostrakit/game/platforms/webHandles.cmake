# The platform's web request and socket handles.  They need no window, so
# the headless programs and the tests link them without the SDL platform.
add_library(ostrakit_webhandles STATIC
            ${CMAKE_CURRENT_LIST_DIR}/webRequestHandles.cpp)
target_link_libraries(ostrakit_webhandles PUBLIC ostrakit_net)
