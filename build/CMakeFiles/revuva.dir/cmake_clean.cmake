file(REMOVE_RECURSE
  "CMakeFiles/revuva.dir/src/main/REVUVA.cpp.o"
  "CMakeFiles/revuva.dir/src/main/REVUVA.cpp.o.d"
  "revuva"
  "revuva.pdb"
)

# Per-language clean rules from dependency scanning.
foreach(lang CXX)
  include(CMakeFiles/revuva.dir/cmake_clean_${lang}.cmake OPTIONAL)
endforeach()
