# The pacing of a scan's repaints (no display needed).
marrowby_unit_test(pacing_test pacing_test.cpp)
