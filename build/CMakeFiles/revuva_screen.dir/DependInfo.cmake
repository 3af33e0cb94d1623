
# Consider dependencies only in project.
set(CMAKE_DEPENDS_IN_PROJECT_ONLY OFF)

# The set of languages for which implicit dependencies are needed:
set(CMAKE_DEPENDS_LANGUAGES
  )

# The set of dependency files which are needed:
set(CMAKE_DEPENDS_DEPENDENCY_FILES
  "/work/main/src/screen/CONSOLE.cpp" "CMakeFiles/revuva_screen.dir/src/screen/CONSOLE.cpp.o" "gcc" "CMakeFiles/revuva_screen.dir/src/screen/CONSOLE.cpp.o.d"
  "/work/main/src/screen/GETK.cpp" "CMakeFiles/revuva_screen.dir/src/screen/GETK.cpp.o" "gcc" "CMakeFiles/revuva_screen.dir/src/screen/GETK.cpp.o.d"
  "/work/main/src/screen/GETVAL.cpp" "CMakeFiles/revuva_screen.dir/src/screen/GETVAL.cpp.o" "gcc" "CMakeFiles/revuva_screen.dir/src/screen/GETVAL.cpp.o.d"
  "/work/main/src/screen/HELP.cpp" "CMakeFiles/revuva_screen.dir/src/screen/HELP.cpp.o" "gcc" "CMakeFiles/revuva_screen.dir/src/screen/HELP.cpp.o.d"
  "/work/main/src/screen/KEYTIME.cpp" "CMakeFiles/revuva_screen.dir/src/screen/KEYTIME.cpp.o" "gcc" "CMakeFiles/revuva_screen.dir/src/screen/KEYTIME.cpp.o.d"
  "/work/main/src/screen/MENU.cpp" "CMakeFiles/revuva_screen.dir/src/screen/MENU.cpp.o" "gcc" "CMakeFiles/revuva_screen.dir/src/screen/MENU.cpp.o.d"
  "/work/main/src/screen/WINDOW.cpp" "CMakeFiles/revuva_screen.dir/src/screen/WINDOW.cpp.o" "gcc" "CMakeFiles/revuva_screen.dir/src/screen/WINDOW.cpp.o.d"
  "/work/main/src/screen/YESNO.cpp" "CMakeFiles/revuva_screen.dir/src/screen/YESNO.cpp.o" "gcc" "CMakeFiles/revuva_screen.dir/src/screen/YESNO.cpp.o.d"
  )

# Targets to which this target links.
set(CMAKE_TARGET_LINKED_INFO_FILES
  )

# Fortran module output directory.
set(CMAKE_Fortran_TARGET_MODULE_DIR "")
