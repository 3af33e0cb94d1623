
# Consider dependencies only in project.
set(CMAKE_DEPENDS_IN_PROJECT_ONLY OFF)

# The set of languages for which implicit dependencies are needed:
set(CMAKE_DEPENDS_LANGUAGES
  )

# The set of dependency files which are needed:
set(CMAKE_DEPENDS_DEPENDENCY_FILES
  "/work/main/src/output/MAKEART.cpp" "CMakeFiles/revuva_output.dir/src/output/MAKEART.cpp.o" "gcc" "CMakeFiles/revuva_output.dir/src/output/MAKEART.cpp.o.d"
  "/work/main/src/output/MAKEMAIL.cpp" "CMakeFiles/revuva_output.dir/src/output/MAKEMAIL.cpp.o" "gcc" "CMakeFiles/revuva_output.dir/src/output/MAKEMAIL.cpp.o.d"
  "/work/main/src/output/PRTART.cpp" "CMakeFiles/revuva_output.dir/src/output/PRTART.cpp.o" "gcc" "CMakeFiles/revuva_output.dir/src/output/PRTART.cpp.o.d"
  "/work/main/src/output/RESUME.cpp" "CMakeFiles/revuva_output.dir/src/output/RESUME.cpp.o" "gcc" "CMakeFiles/revuva_output.dir/src/output/RESUME.cpp.o.d"
  "/work/main/src/output/SAVEART.cpp" "CMakeFiles/revuva_output.dir/src/output/SAVEART.cpp.o" "gcc" "CMakeFiles/revuva_output.dir/src/output/SAVEART.cpp.o.d"
  )

# Targets to which this target links.
set(CMAKE_TARGET_LINKED_INFO_FILES
  )

# Fortran module output directory.
set(CMAKE_Fortran_TARGET_MODULE_DIR "")
