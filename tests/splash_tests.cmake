# The start-up picture window, driven on the offscreen platform.
add_executable(tarvello_splash_tests
    app/artwork_test.cpp
    app/splash_test.cpp
    support/qt_main_splash.cpp
    support/temp_dir.cpp
)
target_include_directories(tarvello_splash_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(tarvello_splash_tests PRIVATE tarvello_splash tarvello_warnings Qt6::Widgets GTest::gtest)
target_compile_definitions(tarvello_splash_tests PRIVATE TARVELLO_RESOURCES_DIR="${TARVELLO_RESOURCES_DIR}")
gtest_discover_tests(tarvello_splash_tests DISCOVERY_TIMEOUT 60)
