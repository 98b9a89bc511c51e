# The viewer on the headless host, writing the pictures the window must show; used by
# tests/e2e/window_viewer.sh.
add_executable(window_expect ${CMAKE_CURRENT_LIST_DIR}/window_expect.cpp)
target_link_libraries(window_expect PRIVATE app host_headless pc_render)

# The window manager's close button, for the same tests.
find_package(X11 REQUIRED)
add_executable(window_close ${CMAKE_CURRENT_LIST_DIR}/window_close.cpp)
target_link_libraries(window_close PRIVATE X11::X11)

# A drag from a window already gone, for tests/e2e/window_input.sh.
add_executable(window_drag ${CMAKE_CURRENT_LIST_DIR}/window_drag.cpp)
target_link_libraries(window_drag PRIVATE X11::X11)
