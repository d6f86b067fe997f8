# Drawing cost of a shown move on the real pixel surface, and whole games through
# the match cycle with no pauses.
add_executable(display_bench display_bench.cpp)
target_link_libraries(display_bench PRIVATE freetype_glyphs benchmark::benchmark)
velmoraq_warnings(display_bench)
