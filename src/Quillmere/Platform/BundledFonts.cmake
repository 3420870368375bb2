# The fonts the views name, copied at configure time from the installed Debian packages
# (fonts-inter, fonts-material-design-icons-iconfont: see scripts/bootstrap) into the
# program's resources, with the packages' licence files beside them. Inter comes as
# OpenType only; the symbol font as TrueType. Stored uncompressed, so that they are read in
# place (Platform/BundledFonts.cpp).
set(QM_FONT_SOURCES
  /usr/share/fonts/opentype/inter/Inter-Regular.otf
  /usr/share/fonts/opentype/inter/Inter-Italic.otf
  /usr/share/fonts/opentype/inter/Inter-Light.otf
  /usr/share/fonts/opentype/inter/Inter-Medium.otf
  /usr/share/fonts/opentype/inter/Inter-SemiBold.otf
  /usr/share/fonts/opentype/inter/Inter-Bold.otf
  /usr/share/fonts/opentype/inter/Inter-Black.otf
  /usr/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf)
set(QM_FONT_LICENCES
  /usr/share/doc/fonts-inter/copyright
  /usr/share/doc/fonts-material-design-icons-iconfont/copyright)
set(QM_FONT_DIR ${CMAKE_CURRENT_BINARY_DIR}/fonts)
set(QM_FONT_FILES)
foreach(font ${QM_FONT_SOURCES})
  if(NOT EXISTS ${font})
    message(FATAL_ERROR "Missing ${font}: install fonts-inter and fonts-material-design-icons-iconfont (scripts/bootstrap)")
  endif()
  get_filename_component(name ${font} NAME)
  configure_file(${font} ${QM_FONT_DIR}/${name} COPYONLY)
  list(APPEND QM_FONT_FILES ${QM_FONT_DIR}/${name})
endforeach()
foreach(licence ${QM_FONT_LICENCES})
  get_filename_component(package ${licence} DIRECTORY)
  get_filename_component(package ${package} NAME)
  configure_file(${licence} ${QM_FONT_DIR}/licences/${package}.copyright COPYONLY)
  list(APPEND QM_FONT_FILES ${QM_FONT_DIR}/licences/${package}.copyright)
endforeach()
qt_add_resources(quillmere_platform "bundled_fonts"
  PREFIX /quillmere/fonts
  BASE ${QM_FONT_DIR}
  OPTIONS -no-compress
  FILES ${QM_FONT_FILES})
# Fontconfig's own calls keep the system's copies of these families out of the database.
# Only the library: its header needs no include path of its own.
find_library(QM_FONTCONFIG_LIBRARY fontconfig REQUIRED)
target_link_libraries(quillmere_platform PRIVATE ${QM_FONTCONFIG_LIBRARY})
