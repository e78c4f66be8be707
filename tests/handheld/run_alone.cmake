# Read by CTest after the suite's own list of tests (see CMakeLists.txt in this folder).
set_tests_properties(handheld.HandheldProgram.AHundredSyncEndStartsInABurstAllEndAndLoseNothing
                     PROPERTIES RUN_SERIAL TRUE)
