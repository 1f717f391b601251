# The library the graphics code writes screenshots with.
pkg_check_modules(M4_PNG REQUIRED IMPORTED_TARGET libpng)
target_link_libraries(m4gfx PUBLIC PkgConfig::M4_PNG)
