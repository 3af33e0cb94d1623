
# Consider dependencies only in project.
set(CMAKE_DEPENDS_IN_PROJECT_ONLY OFF)

# The set of languages for which implicit dependencies are needed:
set(CMAKE_DEPENDS_LANGUAGES
  )

# The set of dependency files which are needed:
set(CMAKE_DEPENDS_DEPENDENCY_FILES
  "/work/main/src/main/REVUVA.cpp" "CMakeFiles/revuva.dir/src/main/REVUVA.cpp.o" "gcc" "CMakeFiles/revuva.dir/src/main/REVUVA.cpp.o.d"
  )

# Targets to which this target links.
set(CMAKE_TARGET_LINKED_INFO_FILES
  "/work/main/build/CMakeFiles/revuva_reader.dir/DependInfo.cmake"
  "/work/main/build/CMakeFiles/revuva_output.dir/DependInfo.cmake"
  "/work/main/build/CMakeFiles/revuva_log.dir/DependInfo.cmake"
  "/work/main/build/CMakeFiles/revuva_screen.dir/DependInfo.cmake"
  "/work/main/build/CMakeFiles/revuva_platform.dir/DependInfo.cmake"
  )

# Fortran module output directory.
set(CMAKE_Fortran_TARGET_MODULE_DIR "")
