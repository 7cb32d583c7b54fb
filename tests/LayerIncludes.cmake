# An include that runs upward does not compile. Each case compiles one include with the include path of the
# target that would hold it; a forbidden header must not be found, an allowed one shows the check itself works.
set(portal_layer_include_cases
  "platform_foundation|platform/graphics/Geometry.h|forbidden"
  "platform_graphics|platform/net/HttpClient.h|forbidden"
  "platform_net|platform/ui/View.h|forbidden"
  "platform_ui|platform/kits/ProgressHud.h|forbidden"
  "platform_kits|platform/driver/DeviceDriver.h|forbidden"
  "portal_webkit|platform/ui/WebEngine.h|allowed"
  "portal_webkit|platform/net/HttpClient.h|forbidden"
  "portal_webkit|platform/graphics/Geometry.h|forbidden"
  "application|platform/kits/ProgressHud.h|allowed"
  "application|web/CoveredWebPage.h|allowed"
  "application|platform/driver/DeviceDriver.h|forbidden"
  "application|shell/CommandTable.h|forbidden")

foreach(case IN LISTS portal_layer_include_cases)
  string(REPLACE "|" ";" parts "${case}")
  list(GET parts 0 target)
  list(GET parts 1 header)
  list(GET parts 2 kind)
  string(MAKE_C_IDENTIFIER "${header}" header_name)
  set(source "${CMAKE_CURRENT_BINARY_DIR}/layer-includes/${target}-${header_name}.cpp")
  file(CONFIGURE OUTPUT "${source}" CONTENT "#include \"${header}\"\n")
  set(name "LayerIncludeTests.${target}.${header_name}")
  add_test(NAME ${name}
    COMMAND ${CMAKE_CXX_COMPILER} -std=c++${CMAKE_CXX_STANDARD} -fsyntax-only
      "-I$<JOIN:$<TARGET_PROPERTY:${target},INCLUDE_DIRECTORIES>,;-I>" "${source}"
    COMMAND_EXPAND_LISTS)
  if(kind STREQUAL "forbidden")
    string(REPLACE "." "\\." pattern "${header}")
    # GCC and Clang word a missing header differently.
    set_tests_properties(${name} PROPERTIES PASS_REGULAR_EXPRESSION "${pattern}('? file not found|: No such file)")
  endif()
endforeach()
