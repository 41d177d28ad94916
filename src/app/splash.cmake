# The start-up picture window (Qt Widgets).
add_library(tarvello_splash STATIC
    ${CMAKE_CURRENT_LIST_DIR}/splash_window.cpp
)
target_link_libraries(tarvello_splash PUBLIC Qt6::Widgets tarvello_core PRIVATE tarvello_warnings)
