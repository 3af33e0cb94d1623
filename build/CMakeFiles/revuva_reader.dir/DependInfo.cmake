
# Consider dependencies only in project.
set(CMAKE_DEPENDS_IN_PROJECT_ONLY OFF)

# The set of languages for which implicit dependencies are needed:
set(CMAKE_DEPENDS_LANGUAGES
  )

# The set of dependency files which are needed:
set(CMAKE_DEPENDS_DEPENDENCY_FILES
  "/work/main/src/reader/BRAWSART.cpp" "CMakeFiles/revuva_reader.dir/src/reader/BRAWSART.cpp.o" "gcc" "CMakeFiles/revuva_reader.dir/src/reader/BRAWSART.cpp.o.d"
  "/work/main/src/reader/BRAWSE.cpp" "CMakeFiles/revuva_reader.dir/src/reader/BRAWSE.cpp.o" "gcc" "CMakeFiles/revuva_reader.dir/src/reader/BRAWSE.cpp.o.d"
  "/work/main/src/reader/JUMPART.cpp" "CMakeFiles/revuva_reader.dir/src/reader/JUMPART.cpp.o" "gcc" "CMakeFiles/revuva_reader.dir/src/reader/JUMPART.cpp.o.d"
  "/work/main/src/reader/MAKETREE.cpp" "CMakeFiles/revuva_reader.dir/src/reader/MAKETREE.cpp.o" "gcc" "CMakeFiles/revuva_reader.dir/src/reader/MAKETREE.cpp.o.d"
  "/work/main/src/reader/QUITREAD.cpp" "CMakeFiles/revuva_reader.dir/src/reader/QUITREAD.cpp.o" "gcc" "CMakeFiles/revuva_reader.dir/src/reader/QUITREAD.cpp.o.d"
  "/work/main/src/reader/SCANART.cpp" "CMakeFiles/revuva_reader.dir/src/reader/SCANART.cpp.o" "gcc" "CMakeFiles/revuva_reader.dir/src/reader/SCANART.cpp.o.d"
  "/work/main/src/reader/SELBNO.cpp" "CMakeFiles/revuva_reader.dir/src/reader/SELBNO.cpp.o" "gcc" "CMakeFiles/revuva_reader.dir/src/reader/SELBNO.cpp.o.d"
  "/work/main/src/reader/SELTREE.cpp" "CMakeFiles/revuva_reader.dir/src/reader/SELTREE.cpp.o" "gcc" "CMakeFiles/revuva_reader.dir/src/reader/SELTREE.cpp.o.d"
  )

# Targets to which this target links.
set(CMAKE_TARGET_LINKED_INFO_FILES
  )

# Fortran module output directory.
set(CMAKE_Fortran_TARGET_MODULE_DIR "")
