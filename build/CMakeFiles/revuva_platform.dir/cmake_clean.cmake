file(REMOVE_RECURSE
  "CMakeFiles/revuva_platform.dir/src/platform/COMMAND.cpp.o"
  "CMakeFiles/revuva_platform.dir/src/platform/COMMAND.cpp.o.d"
  "CMakeFiles/revuva_platform.dir/src/platform/DOSTEXT.cpp.o"
  "CMakeFiles/revuva_platform.dir/src/platform/DOSTEXT.cpp.o.d"
  "CMakeFiles/revuva_platform.dir/src/platform/MEMORY.cpp.o"
  "CMakeFiles/revuva_platform.dir/src/platform/MEMORY.cpp.o.d"
  "CMakeFiles/revuva_platform.dir/src/platform/TEXT.cpp.o"
  "CMakeFiles/revuva_platform.dir/src/platform/TEXT.cpp.o.d"
  "librevuva_platform.a"
  "librevuva_platform.pdb"
)

# Per-language clean rules from dependency scanning.
foreach(lang CXX)
  include(CMakeFiles/revuva_platform.dir/cmake_clean_${lang}.cmake OPTIONAL)
endforeach()
