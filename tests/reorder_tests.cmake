# Reordering the file list: buttons and dragging. No display, no Qt.
add_executable(tarvello_reorder_tests
    filelist/reorder_test.cpp
)
target_include_directories(tarvello_reorder_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(tarvello_reorder_tests PRIVATE tarvello_reorder tarvello_warnings GTest::gtest GTest::gtest_main)
gtest_discover_tests(tarvello_reorder_tests DISCOVERY_TIMEOUT 60)
