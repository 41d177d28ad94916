# Reordering the file list: the Move Up / Move Down buttons and dragging inside the list. Plain C++, no Qt.
add_library(tarvello_reorder STATIC
    ${CMAKE_CURRENT_LIST_DIR}/reorder.cpp
    ${CMAKE_CURRENT_LIST_DIR}/list_drag.cpp
)
target_link_libraries(tarvello_reorder PUBLIC tarvello_core PRIVATE tarvello_warnings)
