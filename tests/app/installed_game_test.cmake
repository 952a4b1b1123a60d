# Installs the build into a fresh prefix and plays the installed game headless from another folder:
# it must find its own copy of the assets, and the desktop entry and icon must be in place.
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX} RESULT_VARIABLE result
                OUTPUT_QUIET)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${result}")
endif()

foreach(file bin/match3 share/match3/assets/levels/001.json share/match3/assets/sprites/chip_red.svg
             share/applications/match3.desktop share/icons/hicolor/scalable/apps/match3.svg)
  if(NOT EXISTS ${PREFIX}/${file})
    message(FATAL_ERROR "the install lacks ${file}")
  endif()
endforeach()

set(elsewhere ${PREFIX}/elsewhere)
file(MAKE_DIRECTORY ${elsewhere})
execute_process(COMMAND ${PREFIX}/bin/match3 --headless --level 2 --frames 240 --screenshot shot.png
                WORKING_DIRECTORY ${elsewhere} RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "the installed game failed (${result}):\n${out}${err}")
endif()
string(FIND "${out}${err}" "assets from ${PREFIX}/share/match3/assets" found)
if(found EQUAL -1)
  message(FATAL_ERROR "the installed game did not use its installed assets:\n${out}${err}")
endif()
if(NOT EXISTS ${elsewhere}/shot.png)
  message(FATAL_ERROR "the installed game saved no screenshot")
endif()
execute_process(COMMAND ${PREFIX}/bin/match3 --check-levels RESULT_VARIABLE result OUTPUT_VARIABLE out)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "the installed levels do not check:\n${out}")
endif()
file(REMOVE_RECURSE ${PREFIX})
