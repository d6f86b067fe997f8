# What a picture costs through X11Picture, shared memory against PutImage
# strips; bench/x11_picture_cpu.sh runs it on a private Xvfb.
add_executable(x11_picture_load x11_picture_load.cpp)
target_link_libraries(x11_picture_load PRIVATE x11_picture)
velmoraq_warnings(x11_picture_load)
