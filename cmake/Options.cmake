# Every build switch of the project lives here.
option(PELORIN_DEVICE_BUILD "Build for the handheld device (real drivers and programs) instead of the desktop stand-ins" OFF)
option(PELORIN_BOARD_LIBS "Device build: link the board's video encoder and distance-sensor kit libraries (off: everything compiles, the program that needs them is left out of the default target)" ON)
set(PELORIN_BOARD_RANGING_LIBS "vl53l1x" CACHE STRING "Device build: the board's libraries that define the distance sensor kit's calls (capture/rangingkit.h)")
option(PELORIN_SANITIZE "Build everything with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
option(PELORIN_TSAN "Build everything with ThreadSanitizer (the threaded tests are run from it)" OFF)
option(PELORIN_BUILD_TESTS "Build the Qt Test suite and register it with CTest" ON)
option(PELORIN_FUZZ "Build the libFuzzer targets of fuzz/ (clang only; everything with AddressSanitizer and UndefinedBehaviorSanitizer)" OFF)
