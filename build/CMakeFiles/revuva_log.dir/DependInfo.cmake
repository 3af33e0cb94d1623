
# Consider dependencies only in project.
set(CMAKE_DEPENDS_IN_PROJECT_ONLY OFF)

# The set of languages for which implicit dependencies are needed:
set(CMAKE_DEPENDS_LANGUAGES
  )

# The set of dependency files which are needed:
set(CMAKE_DEPENDS_DEPENDENCY_FILES
  "/work/main/src/log/CHAIN.cpp" "CMakeFiles/revuva_log.dir/src/log/CHAIN.cpp.o" "gcc" "CMakeFiles/revuva_log.dir/src/log/CHAIN.cpp.o.d"
  "/work/main/src/log/LIST.cpp" "CMakeFiles/revuva_log.dir/src/log/LIST.cpp.o" "gcc" "CMakeFiles/revuva_log.dir/src/log/LIST.cpp.o.d"
  "/work/main/src/log/ONEFILE.cpp" "CMakeFiles/revuva_log.dir/src/log/ONEFILE.cpp.o" "gcc" "CMakeFiles/revuva_log.dir/src/log/ONEFILE.cpp.o.d"
  "/work/main/src/log/SORT.cpp" "CMakeFiles/revuva_log.dir/src/log/SORT.cpp.o" "gcc" "CMakeFiles/revuva_log.dir/src/log/SORT.cpp.o.d"
  )

# Targets to which this target links.
set(CMAKE_TARGET_LINKED_INFO_FILES
  )

# Fortran module output directory.
set(CMAKE_Fortran_TARGET_MODULE_DIR "")
