
# Consider dependencies only in project.
set(CMAKE_DEPENDS_IN_PROJECT_ONLY OFF)

# The set of languages for which implicit dependencies are needed:
set(CMAKE_DEPENDS_LANGUAGES
  )

# The set of dependency files which are needed:
set(CMAKE_DEPENDS_DEPENDENCY_FILES
  "/work/main/src/platform/COMMAND.cpp" "CMakeFiles/revuva_platform.dir/src/platform/COMMAND.cpp.o" "gcc" "CMakeFiles/revuva_platform.dir/src/platform/COMMAND.cpp.o.d"
  "/work/main/src/platform/DOSTEXT.cpp" "CMakeFiles/revuva_platform.dir/src/platform/DOSTEXT.cpp.o" "gcc" "CMakeFiles/revuva_platform.dir/src/platform/DOSTEXT.cpp.o.d"
  "/work/main/src/platform/MEMORY.cpp" "CMakeFiles/revuva_platform.dir/src/platform/MEMORY.cpp.o" "gcc" "CMakeFiles/revuva_platform.dir/src/platform/MEMORY.cpp.o.d"
  "/work/main/src/platform/TEXT.cpp" "CMakeFiles/revuva_platform.dir/src/platform/TEXT.cpp.o" "gcc" "CMakeFiles/revuva_platform.dir/src/platform/TEXT.cpp.o.d"
  )

# Targets to which this target links.
set(CMAKE_TARGET_LINKED_INFO_FILES
  )

# Fortran module output directory.
set(CMAKE_Fortran_TARGET_MODULE_DIR "")
