# Libraries the graphics code draws with: FreeType for glyphs, fontconfig to map
# project font faces to installed fonts, libpng for screenshots.
pkg_check_modules(M4_FREETYPE REQUIRED IMPORTED_TARGET freetype2)
pkg_check_modules(M4_FONTCONFIG REQUIRED IMPORTED_TARGET fontconfig)
pkg_check_modules(M4_PNG REQUIRED IMPORTED_TARGET libpng)
target_link_libraries(m4gfx PUBLIC PkgConfig::M4_FREETYPE PkgConfig::M4_FONTCONFIG PkgConfig::M4_PNG)
