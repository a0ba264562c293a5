# Plug-in bundles are folders Name.plugin/Contents/ with Info.plist and MacOS/<executable>,
# laid out in the build tree so that tests and the example host load them like any third-party
# plug-in.
set(VANTOREL_PLUGIN_DIR ${CMAKE_BINARY_DIR}/plugins CACHE INTERNAL "where test plug-in bundles are laid out")

# Writes an Info.plist with the given package type and executable name.
function(vantorel_write_info_plist path package_type executable)
  file(WRITE ${path}
"<?xml version=\"1.0\" encoding=\"UTF-8\"?>
<plist version=\"1.0\">
<dict>
  <key>CFBundleExecutable</key><string>${executable}</string>
  <key>CFBundleIdentifier</key><string>org.vantorel.test.${executable}</string>
  <key>CFBundlePackageType</key><string>${package_type}</string>
</dict>
</plist>
")
endfunction()

# vantorel_add_plugin_bundle(NAME <name> SOURCES <files...> [PACKAGE_TYPE <type>] [LIBRARIES <libs...>])
# Builds an ELF plug-in as a module and places it inside its bundle.
function(vantorel_add_plugin_bundle)
  cmake_parse_arguments(ARG "" "NAME;PACKAGE_TYPE" "SOURCES;LIBRARIES;DEFINITIONS" ${ARGN})
  if(NOT ARG_PACKAGE_TYPE)
    set(ARG_PACKAGE_TYPE BRPL)
  endif()
  set(contents ${VANTOREL_PLUGIN_DIR}/${ARG_NAME}.plugin/Contents)
  add_library(${ARG_NAME} MODULE ${ARG_SOURCES})
  set_target_properties(${ARG_NAME} PROPERTIES
    PREFIX "" SUFFIX ""
    LIBRARY_OUTPUT_DIRECTORY ${contents}/MacOS
    C_VISIBILITY_PRESET hidden CXX_VISIBILITY_PRESET hidden)
  target_include_directories(${ARG_NAME} PRIVATE ${PROJECT_SOURCE_DIR}/include)
  target_link_libraries(${ARG_NAME} PRIVATE VantorelSystem ${ARG_LIBRARIES})
  target_compile_definitions(${ARG_NAME} PRIVATE ${ARG_DEFINITIONS})
  vantorel_warnings(${ARG_NAME})
  vantorel_write_info_plist(${contents}/Info.plist ${ARG_PACKAGE_TYPE} ${ARG_NAME})
endfunction()
