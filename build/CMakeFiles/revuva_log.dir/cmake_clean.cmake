file(REMOVE_RECURSE
  "CMakeFiles/revuva_log.dir/src/log/CHAIN.cpp.o"
  "CMakeFiles/revuva_log.dir/src/log/CHAIN.cpp.o.d"
  "CMakeFiles/revuva_log.dir/src/log/LIST.cpp.o"
  "CMakeFiles/revuva_log.dir/src/log/LIST.cpp.o.d"
  "CMakeFiles/revuva_log.dir/src/log/ONEFILE.cpp.o"
  "CMakeFiles/revuva_log.dir/src/log/ONEFILE.cpp.o.d"
  "CMakeFiles/revuva_log.dir/src/log/SORT.cpp.o"
  "CMakeFiles/revuva_log.dir/src/log/SORT.cpp.o.d"
  "librevuva_log.a"
  "librevuva_log.pdb"
)

# Per-language clean rules from dependency scanning.
foreach(lang CXX)
  include(CMakeFiles/revuva_log.dir/cmake_clean_${lang}.cmake OPTIONAL)
endforeach()
